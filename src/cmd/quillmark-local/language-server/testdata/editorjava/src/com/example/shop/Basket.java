package com.example.shop;

// Items bought together, paid as one sum.
public class Basket {
  private final int items;

  public Basket(int items) {
    this.items = items;
  }

  public int pricePerItem(int total) {
    return Prices.perItem(total, items);
  }
}
