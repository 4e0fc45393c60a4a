package p;

import java.util.List;

// Calls of members that a type inherits, an enum with a constructor and
// fields, and library calls that may throw inside a try.
class Engine {
  // A method RuntimeException inherits from Throwable.
  static int messageLength(int x) {
    RuntimeException e = new RuntimeException(x > 0 ? "positive" : "not positive");
    return e.getMessage().length();
  }

  static int caughtMessage(int x) {
    try {
      if (x < 0) {
        throw new IllegalArgumentException("negative");
      }
      return x;
    } catch (IllegalArgumentException e) {
      return e.getMessage().length();
    }
  }

  static int parseOrDefault(String s, int fallback) {
    try {
      return Integer.parseInt(s);
    } catch (NumberFormatException e) {
      return fallback;
    }
  }

  static int weight(int score) {
    return Level.of(score).weight();
  }

  static boolean isUrgent(int score) {
    return Level.of(score) == Level.HIGH;
  }

  // Methods of List, Collection and Iterable called on a list input.
  static String first(List<String> words) {
    if (words.isEmpty()) {
      return null;
    }
    return words.get(0);
  }

  static int sumAll(List<Integer> xs) {
    int total = 0;
    for (int i = 0; i < xs.size(); i++) {
      total += xs.get(i);
    }
    return total;
  }

  static int countLonger(List<String> words, int length) {
    int count = 0;
    for (String w : words) {
      if (w.length() > length) {
        count++;
      }
    }
    return count;
  }
}
