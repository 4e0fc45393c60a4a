package com.example.util;

public final class Strings {
  public static String join(String a, String b) {
    return a + b;
  }
}
