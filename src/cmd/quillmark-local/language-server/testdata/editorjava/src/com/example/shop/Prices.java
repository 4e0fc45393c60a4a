package com.example.shop;

// Prices of a small shop, in cents.
public class Prices {
  public static int checkedQuantity(int quantity) {
    if (quantity < 1 || quantity > 99) {
      throw new IllegalArgumentException("quantity out of range");
    }
    return quantity;
  }

  public static int clamp(int value, int low, int high) {
    if (value < low) {
      return low;
    }
    if (value > high) {
      return high;
    }
    return value;
  }

  public static int perItem(int total, int items) {
    return total / items;
  }

  public static String label(int cents) {
    if (cents < 100) {
      return "cheap";
    }
    return "dear";
  }
}
