package com.example.sound;

// The remainder of floating-point values truncates the quotient.
public class Floats {
  public static double fiveRemThree() {
    return 5.0 % 3.0;
  }

  public static double signedRemainders() {
    return (-5.5 % 2.0) * 10 + (5.0 % -3.0);
  }

  public static float floatRemainder() {
    return 7.5f % 2f;
  }
}
