package com.example.bank;

/** Account names as the statements print them. */
public class Names {
  public static String initials(String first, String last) {
    if (first == null || last == null || first.isEmpty() || last.isEmpty()) {
      return "?";
    }
    return "" + first.charAt(0) + last.charAt(0);
  }

  public static boolean isIban(String text) {
    if (text.length() < 4) {
      return false;
    }
    char a = text.charAt(0);
    char b = text.charAt(1);
    return a >= 'A' && a <= 'Z' && b >= 'A' && b <= 'Z';
  }
}
