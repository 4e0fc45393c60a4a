package p;

import java.util.Arrays;
import java.util.Objects;

// Each method calls modelled members of the standard library on its inputs.
// The tests found for some of them are also written as one JUnit class and
// run by the JDK.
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

  static String substring() {
    return "abc".substring(1, 2);
  }

  static char charAtPastTheEnd() {
    return "abc".charAt(5);
  }

  static int parseTooLarge() {
    return Integer.parseInt("2147483648");
  }

  static int parseSignOnly() {
    return Integer.parseInt("+");
  }

  static int addExactOverflow() {
    return Math.addExact(Integer.MAX_VALUE, 1);
  }

  static int floorModNegative() {
    return Math.floorMod(-7, 3);
  }

  static String reversed() {
    return new StringBuilder().append(1).append('x').reverse().toString();
  }

  static int[] copyOf() {
    int[] a = {1, 2, 3};
    return Arrays.copyOf(a, 5);
  }

  static int copyOfNegative() {
    int[] a = {1, 2, 3};
    return Arrays.copyOf(a, -1).length;
  }

  static boolean sameBoxes(Integer a, Integer b) {
    return Objects.equals(a, b);
  }

  // Two distinct boxes of one value are equal.
  static int sameValues(Integer a, Integer b) {
    if (a == null || b == null) {
      return -1;
    }
    if (Objects.equals(a, b)) {
      return 1;
    }
    return 0;
  }

  static boolean sameText(String a, String b) {
    return Objects.equals(a, b);
  }

  static String boxedText(Integer i, Character c) {
    if (i == null || c == null) {
      return "i=" + i;
    }
    return "i=" + i + ", c=" + c;
  }

  static int rethrown(int a) {
    try {
      if (a < 0) {
        throw new IllegalArgumentException("negative");
      }
      return a;
    } catch (IllegalArgumentException e) {
      throw e;
    }
  }

  // An integer division by zero throws ArithmeticException, which a handler
  // of the method catches.
  static int quotientOrZero(int a, int b) {
    try {
      return a / b;
    } catch (ArithmeticException e) {
      return 0;
    }
  }

  static int remainderOrMinusOne(int a, int b) {
    try {
      return a % b;
    } catch (RuntimeException e) {
      return -1;
    }
  }

  static int quotient(int a, int b) {
    return a / b;
  }

  // The caught exception carries the JVM's message.
  static int divisionMessageLength(int a, int b) {
    try {
      return a / b;
    } catch (ArithmeticException e) {
      return e.getMessage().length();
    }
  }
}
