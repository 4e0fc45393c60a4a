package p;

import java.util.Arrays;
import java.util.Objects;

// Each method calls modelled members of the standard library; the tests the
// engine finds for them are written as one JUnit class and run by the JDK.
class Table {
  static String substring() {
    return "abc".substring(1, 2);
  }

  static char charAtPastTheEnd() {
    return "abc".charAt(5);
  }

  static int parseMinimum() {
    return Integer.parseInt("-2147483648");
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

  static int floorMod() {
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
}
