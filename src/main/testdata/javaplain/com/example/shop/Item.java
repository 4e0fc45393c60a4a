package com.example.shop;

public class Item {
  private final String name;
  private int quantity;

  public Item(String name, int quantity) {
    this.name = name;
    this.quantity = quantity;
  }

  public static Item named(String name) {
    if (name == null || name.isEmpty()) {
      throw new IllegalArgumentException("empty name");
    }
    return new Item(name, 1);
  }

  public String getName() {
    return name;
  }

  public int getQuantity() {
    return quantity;
  }

  public boolean take(int amount) {
    if (amount <= 0) {
      throw new IllegalStateException("nothing to take");
    }
    if (amount > quantity) {
      return false;
    }
    quantity -= amount;
    return true;
  }
}
