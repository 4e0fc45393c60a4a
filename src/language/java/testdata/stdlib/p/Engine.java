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

  // A String held as an Object stays the String it is.
  static boolean heldAsObject() {
    Object o = "abc";
    return o == null;
  }

  static boolean withCause() {
    Throwable t = new RuntimeException("outer", new IllegalStateException("inner"));
    return t == null;
  }
}
