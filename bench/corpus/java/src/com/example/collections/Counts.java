package com.example.collections;

import java.util.HashMap;
import java.util.Map;

public class Counts {
  public static Map<String, Integer> tally(String[] words) {
    Map<String, Integer> counts = new HashMap<>();
    for (String w : words) {
      counts.put(w, counts.getOrDefault(w, 0) + 1);
    }
    return counts;
  }

  public static int countOf(Map<String, Integer> counts, String word) {
    Integer n = counts.get(word);
    return n == null ? 0 : n;
  }
}
