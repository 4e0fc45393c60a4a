package com.example.generic;

public class Box<T> {
  private T value;

  public Box(T value) {
    this.value = value;
  }

  public boolean isEmpty() {
    return value == null;
  }

  public int size(int extra) {
    if (extra > 3) {
      return extra;
    }
    return 1;
  }
}
