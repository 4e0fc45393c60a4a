package com.example.errors;

public class Parsing {
  public static int parseOrDefault(String s, int fallback) {
    try {
      return Integer.parseInt(s);
    } catch (NumberFormatException e) {
      return fallback;
    }
  }

  public static int safeDivide(int a, int b) {
    try {
      return a / b;
    } catch (ArithmeticException e) {
      return 0;
    }
  }

  public static int checkedIndex(int[] xs, int i) {
    if (xs == null) {
      throw new NullPointerException("no array");
    }
    if (i < 0 || i >= xs.length) {
      throw new IndexOutOfBoundsException("index " + i);
    }
    return xs[i];
  }

  public static int percent(int part, int whole) {
    if (whole == 0) {
      throw new ArithmeticException("whole is zero");
    }
    return part * 100 / whole;
  }
}
