package com.example.shop;

public class Crate {
  private final String label;
  private int count;
  private Integer limit;

  public Crate(String label, int count) {
    if (label == null) {
      throw new IllegalArgumentException("label");
    }
    this.label = label;
    this.count = count;
  }

  public int restock(int n) {
    if (n < 0) {
      return -1;
    }
    count += n;
    return count;
  }

  public int room() {
    if (limit == null) {
      return -1;
    }
    return limit - count;
  }
}
