package com.example.inventory;

public class Bins {
  private int[] counts;

  Bins(int n) {
    counts = new int[n];
  }

  int at(int i) {
    if (i < 0) {
      return -1;
    }
    return counts[i];
  }
}
