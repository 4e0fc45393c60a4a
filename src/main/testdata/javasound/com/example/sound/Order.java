package com.example.sound;

// Java's fixed evaluation orders: array stores, calls, concatenation.
public class Order {
  private int base;

  public int mix(int x) {
    return base + x;
  }

  public static int storeDivided(int[] a, int d) {
    a[3] = 10 / d;
    return a[3];
  }

  public static int callOnNull(Order p, int d) {
    return p.mix(10 / d);
  }

  public static int fieldStoreOnNull(Order p, int d) {
    if (p != null) {
      return 0;
    }
    p.base = 10 / d;
    return 1;
  }

  public static int compoundStore(int[] a, int d) {
    a[0] += 10 / d;
    return a[0];
  }

  public static int indexThenValue(int[] a) {
    int i = 0;
    a[i] = i = 2;
    return a[0] * 10 + i;
  }

  public static String concatLeftToRight(int[] a, int d) {
    return "" + a[0] + (10 / d);
  }

  public static int argumentsLeftToRight(int[] a, int d) {
    return Math.max(a[0], 10 / d);
  }
}
