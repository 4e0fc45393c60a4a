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

  public static int order(int count) throws OrderException {
    if (count <= 0) {
      throw new OrderException("nothing ordered");
    }
    return count;
  }

  public static String tryOrder(int count) {
    try {
      order(count);
      return "ordered";
    } catch (OrderException e) {
      return "rejected";
    }
  }
}
