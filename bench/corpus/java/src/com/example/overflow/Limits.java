package com.example.overflow;

public class Limits {
  public static int addClamped(int a, int b) {
    long r = (long) a + b;
    if (r > Integer.MAX_VALUE) {
      return Integer.MAX_VALUE;
    }
    if (r < Integer.MIN_VALUE) {
      return Integer.MIN_VALUE;
    }
    return (int) r;
  }

  public static int addExact(int a, int b) {
    return Math.addExact(a, b);
  }

  public static int average(int a, int b) {
    return (a + b) / 2;
  }

  public static int toByte(int x) {
    return (byte) x;
  }

  public static int shiftLeft(int x, int n) {
    return x << n;
  }
}
