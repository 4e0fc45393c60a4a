package com.example.sound;

// The remainder of floating-point values truncates the quotient.
public class Floats {
  public static double rem(double x, double y) {
    return x % y;
  }

  public static float remFloat(float x, float y) {
    return x % y;
  }

  public static double fiveRemThree() {
    return 5.0 % 3.0;
  }

  public static int classify(double x) {
    double r = x % 2.5;
    if (r > 1.5) {
      return 2;
    }
    if (r < -1.5) {
      return -2;
    }
    return 0;
  }
}
