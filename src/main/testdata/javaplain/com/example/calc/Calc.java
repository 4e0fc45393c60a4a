package com.example.calc;

public class Calc {
  private static int served;

  public static int serve(int portions) {
    if (portions > 10) {
      portions = 10;
    }
    served += portions;
    return served;
  }

  public static int add(int a, int b) {
    return a + b;
  }

  public static int divide(int a, int b) {
    return a / b;
  }

  public static int clamp(int x, int low, int high) {
    if (x < low) {
      return low;
    }
    if (x > high) {
      return high;
    }
    return x;
  }

  public static int sumTo(int n) {
    int sum = 0;
    for (int i = 1; i <= n && i <= 5; i++) {
      sum += i;
    }
    return sum;
  }

  public static int max(int[] values) {
    if (values.length == 0) {
      throw new IllegalArgumentException("no values");
    }
    int best = values[0];
    for (int v : values) {
      if (v > best) {
        best = v;
      }
    }
    return best;
  }

  public static String sign(int x) {
    if (x < 0) {
      return "negative";
    }
    if (x == 0) {
      return "zero";
    }
    return "positive";
  }

  public static int half(int x) {
    try {
      if (x < 0) {
        throw new IllegalArgumentException("negative");
      }
      return x / 2;
    } catch (IllegalArgumentException e) {
      return -1;
    }
  }

  public static int wrapByte(byte b) {
    b += 200;
    if (b < 0) {
      return b;
    }
    return 1000 + b;
  }

  public static char nextLetter(char c) {
    c += 1;
    return c;
  }

  public static int truncate(double d) {
    if (d > 3000000000.0) {
      return (int) d;
    }
    return 0;
  }

  public static long widened(Integer i) {
    return (long) i;
  }

  public static String letterOrZero(boolean b) {
    return "" + (b ? 'a' : 0);
  }

  public static short orSeven(boolean b, short s) {
    return b ? s : 7;
  }
}
