package com.example.arrays;

public class Numbers {
  public static int sum(int[] xs) {
    int total = 0;
    for (int x : xs) {
      total += x;
    }
    return total;
  }

  public static int max(int[] xs) {
    if (xs.length == 0) {
      throw new IllegalArgumentException("empty array");
    }
    int best = xs[0];
    for (int i = 1; i < xs.length; i++) {
      if (xs[i] > best) {
        best = xs[i];
      }
    }
    return best;
  }

  public static int indexOf(int[] xs, int value) {
    for (int i = 0; i < xs.length; i++) {
      if (xs[i] == value) {
        return i;
      }
    }
    return -1;
  }

  public static boolean isSorted(int[] xs) {
    for (int i = 1; i < xs.length; i++) {
      if (xs[i - 1] > xs[i]) {
        return false;
      }
    }
    return true;
  }

  public static int[] reversed(int[] xs) {
    int[] out = new int[xs.length];
    for (int i = 0; i < xs.length; i++) {
      out[xs.length - 1 - i] = xs[i];
    }
    return out;
  }

  public static int trace(int[][] m) {
    int t = 0;
    for (int i = 0; i < m.length; i++) {
      t += m[i][i];
    }
    return t;
  }
}
