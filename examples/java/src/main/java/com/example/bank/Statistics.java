package com.example.bank;

/** Sums and extremes of amounts. */
public class Statistics {
  public static int total(int[] amounts) {
    int sum = 0;
    for (int i = 0; i < amounts.length; i++) {
      sum += amounts[i];
    }
    return sum;
  }

  public static int largest(int[] amounts) {
    if (amounts.length == 0) {
      throw new IllegalArgumentException("no amounts");
    }
    int best = amounts[0];
    for (int i = 1; i < amounts.length; i++) {
      if (amounts[i] > best) {
        best = amounts[i];
      }
    }
    return best;
  }
}
