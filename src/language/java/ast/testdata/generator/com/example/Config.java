package com.example;

public class Config {
    public static final int MAX = 4;
    public static int counter;
    public static String name;
    public static long total = 10L;
}
