package com.example.shop;

public class Register {
  private Pricing pricing;

  public Register(Pricing pricing) {
    this.pricing = pricing;
  }

  public static Pricing either(Pricing first, Pricing second, boolean takeFirst) {
    return takeFirst ? first : second;
  }

  public static Pricing checked(Pricing pricing, String name) {
    if (pricing.priceOf(name) < 0) {
      throw new IllegalArgumentException("unknown item");
    }
    return pricing;
  }

  public static int priceOrZero(Pricing pricing, String name) {
    if (pricing == null) {
      return 0;
    }
    return pricing.priceOf(name);
  }
}
