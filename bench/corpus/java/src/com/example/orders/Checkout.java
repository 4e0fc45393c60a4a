package com.example.orders;

public class Checkout {
  private final PriceList prices;

  public Checkout(PriceList prices) {
    this.prices = prices;
  }

  public int total(String[] items) {
    int sum = 0;
    for (String item : items) {
      int price = prices.priceOf(item);
      if (price < 0) {
        throw new IllegalArgumentException("unknown item " + item);
      }
      sum += price;
    }
    return sum;
  }

  public boolean affordable(String item, int budget) {
    return prices.priceOf(item) <= budget;
  }
}
