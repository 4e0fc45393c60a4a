package com.example.status;

public enum Level {
  LOW, MEDIUM, HIGH
}
