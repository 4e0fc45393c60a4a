package com.example.sound;

// Runtime exceptions the JVM raises, caught by the method itself.
public class Caught {
  public static int storeOrCatch(int[] a, int i) {
    try {
      a[i] = 1;
    } catch (ArrayIndexOutOfBoundsException e) {
      return 2;
    }
    return a[i];
  }

  public static int readOrCatchWide(int[] a, int i) {
    try {
      return a[i];
    } catch (IndexOutOfBoundsException e) {
      return -1;
    }
  }

  public static String indexMessage(int[] a, int i) {
    try {
      return "read " + a[i];
    } catch (RuntimeException e) {
      return e.getMessage();
    }
  }

  public static int sizeOrCatch(int n) {
    try {
      int[] made = new int[n];
      return made.length;
    } catch (NegativeArraySizeException e) {
      return -7;
    }
  }

  public static String sizeMessage(int n) {
    try {
      return "made " + new int[n].length;
    } catch (Exception e) {
      return e.getMessage();
    }
  }

  public static int charOrCatch(String s, int i) {
    try {
      return s.charAt(i);
    } catch (StringIndexOutOfBoundsException e) {
      return -3;
    }
  }

  public static int uncaughtIndex(int[] a, int i) {
    return a[i];
  }
}
