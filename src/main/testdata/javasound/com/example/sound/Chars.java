package com.example.sound;

// Characters above the first 256 code points in strings.
public class Chars {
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
}
