package p;

import java.util.Arrays;

// Each method calls modelled members of the standard library on its inputs.
class Engine {
  static int substringLength(int begin, int end) {
    return "abcde".substring(begin, end).length();
  }

  static int charAt(int index) {
    return "abc".charAt(index);
  }

  static int parseMinimum() {
    return Integer.parseInt("-2147483648");
  }

  // A negative product that fits: no overflow.
  static int timesTen() {
    int r = -214748364;
    return r * 10;
  }

  static int addExact(int a) {
    return Math.addExact(a, 1);
  }

  static int floorMod(int a, int b) {
    return Math.floorMod(a, b);
  }

  static int reversedLength(int a) {
    return new StringBuilder().append(a).append('x').reverse().length();
  }

  static int copyOfLength(int length) {
    int[] a = {1, 2, 3};
    return Arrays.copyOf(a, length).length;
  }

  static boolean sameArrays(int x) {
    int[] a = {1, x};
    int[] b = {1, 2};
    return Arrays.equals(a, b);
  }

  static int caught(int a) {
    try {
      if (a < 0) {
        throw new IllegalArgumentException("negative");
      }
      return a;
    } catch (IllegalArgumentException e) {
      return -1;
    }
  }

  // A multi-catch whose variable is passed on as its common superclass.
  static int either(int a) {
    try {
      if (a < 0) {
        throw new ArithmeticException("negative");
      }
      if (a == 0) {
        throw new NullPointerException("zero");
      }
      if (a > 100) {
        throw new IllegalArgumentException("large");
      }
      return a;
    } catch (ArithmeticException | NullPointerException e) {
      return weight(e);
    }
  }

  static int weight(RuntimeException e) {
    if (e == null) {
      return 0;
    }
    return -1;
  }

  static int widened(int a) {
    Object o = new ArithmeticException("x");
    if (a > 0 && o != null) {
      return 1;
    }
    return 0;
  }
}
