package com.example.strings;

public class Text {
  public static boolean isPalindrome(String s) {
    if (s == null) {
      return false;
    }
    int i = 0;
    int j = s.length() - 1;
    while (i < j) {
      if (s.charAt(i) != s.charAt(j)) {
        return false;
      }
      i++;
      j--;
    }
    return true;
  }

  public static int countVowels(String s) {
    int count = 0;
    for (int i = 0; i < s.length(); i++) {
      char c = s.charAt(i);
      if (c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u') {
        count++;
      }
    }
    return count;
  }

  public static String initials(String first, String last) {
    if (first.isEmpty() || last.isEmpty()) {
      throw new IllegalArgumentException("empty name");
    }
    return "" + first.charAt(0) + last.charAt(0);
  }

  public static String repeat(String s, int times) {
    if (times < 0) {
      throw new IllegalArgumentException("negative count");
    }
    StringBuilder b = new StringBuilder();
    for (int i = 0; i < times; i++) {
      b.append(s);
    }
    return b.toString();
  }

  public static String extension(String fileName) {
    int dot = fileName.lastIndexOf('.');
    if (dot < 0 || dot == fileName.length() - 1) {
      return "";
    }
    return fileName.substring(dot + 1);
  }

  public static int parseDigit(char c) {
    if (c >= '0' && c <= '9') {
      return c - '0';
    }
    return -1;
  }
}
