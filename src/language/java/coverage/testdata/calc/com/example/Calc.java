package com.example;

public class Calc {
  public static int abs(int x) {
    if (x < 0) {
      return -x;
    }
    return x;
  }

  public static int twice(int a) {
    return a + a;
  }
}
