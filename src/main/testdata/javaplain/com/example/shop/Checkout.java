package com.example.shop;

public class Checkout {
  public static int total(Pricing pricing, String name, int count) {
    int price = pricing.priceOf(name);
    if (price < 0) {
      throw new IllegalArgumentException("unknown item");
    }
    return price * count;
  }

  public static int surcharge(Size size) {
    switch (size) {
      case SMALL:
        return 0;
      case MEDIUM:
        return 2;
      default:
        return 5;
    }
  }

  public static String label(String name, int count) {
    if (name.length() > 8) {
      return name.substring(0, 8) + "...";
    }
    if (count == 1) {
      return name;
    }
    return name + " x" + count;
  }
}
