package com.example.shop;

public class Shelf {
  private final String label;
  private int items;

  public Shelf() {
    this.label = "none";
  }

  public int add(int n) {
    if (label == null) {
      return -1;
    }
    items += n;
    return items;
  }
}
