package com.example.inventory;

public class Stock {
  private int onHand;

  public Stock(int onHand) {
    this.onHand = onHand;
  }

  public static Stock of(int onHand) {
    if (onHand < 0) {
      throw new IllegalArgumentException("negative stock");
    }
    return new Stock(onHand);
  }

  public int reorder(int minimum) {
    if (onHand >= minimum) {
      return 0;
    }
    return minimum - onHand;
  }

  public static int total(int[] counts) {
    int sum = 0;
    for (int i = 0; i < counts.length; i++) {
      sum += counts[i];
    }
    return sum;
  }

  public static int indexOf(String text, char wanted) {
    for (int i = 0; i < text.length(); i++) {
      if (text.charAt(i) == wanted) {
        return i;
      }
    }
    return -1;
  }
}
