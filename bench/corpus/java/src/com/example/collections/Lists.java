package com.example.collections;

import java.util.ArrayList;
import java.util.List;

public class Lists {
  public static int countLonger(List<String> words, int length) {
    int count = 0;
    for (String w : words) {
      if (w.length() > length) {
        count++;
      }
    }
    return count;
  }

  public static List<Integer> evens(int[] xs) {
    List<Integer> out = new ArrayList<>();
    for (int x : xs) {
      if (x % 2 == 0) {
        out.add(x);
      }
    }
    return out;
  }

  public static String first(List<String> words) {
    if (words.isEmpty()) {
      return null;
    }
    return words.get(0);
  }

  public static int sumAll(List<Integer> xs) {
    int total = 0;
    for (int i = 0; i < xs.size(); i++) {
      total += xs.get(i);
    }
    return total;
  }
}
