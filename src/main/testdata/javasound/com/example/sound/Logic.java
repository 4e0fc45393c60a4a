package com.example.sound;

// Boolean operators that evaluate both sides.
public class Logic {
  private static int calls;

  private static boolean count(boolean b) {
    calls++;
    return b;
  }

  public static int both(boolean a, boolean b) {
    calls = 0;
    boolean r = count(a) & count(b);
    return (r ? 100 : 0) + calls;
  }

  public static int either(boolean a, boolean b) {
    calls = 0;
    boolean r = count(a) | count(b);
    return (r ? 100 : 0) + calls;
  }

  public static boolean differ(boolean a, boolean b) {
    return a ^ b;
  }

  public static int divideBoth(int x, int d) {
    if (x > 0 & 10 / d > 1) {
      return 1;
    }
    return 0;
  }

  public static int signsDiffer(int x, int y) {
    if (x > 0 ^ y > 0) {
      return 1;
    }
    return 0;
  }

  public static boolean andAssign(boolean a, int x) {
    a &= x > 3;
    return a;
  }
}
