package com.example.sound;

// Characters above the first 256 code points in strings, and chars that are
// one half of a surrogate pair.
public class Chars {
  static final char HIGH = '\udbff';

  public static String wide() {
    return String.valueOf('\u0101');
  }

  public static String highest() {
    return "" + (char) -1;
  }

  public static String ofCode(int code) {
    if (code < 0 || code > 0xffff) {
      return "";
    }
    return "<" + (char) code + ">";
  }

  public static String append(char c) {
    StringBuilder b = new StringBuilder();
    b.append(c);
    return b.toString();
  }

  public static char lone() {
    return '\ud800';
  }

  public static int loneCode() {
    return '\udfff' + 1;
  }

  public static int kind(char c) {
    switch (c) {
      case '\ud800':
        return 1;
      case '\ufffd':
        return 2;
      default:
        return c >= '\udc00' && c <= '\udfff' ? 3 : 0;
    }
  }

  public static boolean isHighest(char c) {
    return c == HIGH;
  }

  public static char[] halves() {
    return new char[] {'\ud83d', '\ude00'};
  }

  public static int loneInString() {
    return "a\ud800".length();
  }
}
