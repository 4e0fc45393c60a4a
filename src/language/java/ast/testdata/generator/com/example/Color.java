package com.example;

public enum Color {
    RED,
    GREEN;

    public Color next() {
        return this == RED ? GREEN : RED;
    }
}
