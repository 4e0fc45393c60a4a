package p;

import java.util.List;
import java.util.Map;

class Loops {
  int forever(int n) {
    for (;;) {
      if (n > 10) {
        return n;
      }
      n = n + 1;
    }
  }

  int pair() {
    int s = 0;
    for (int i = 0, j = 9; i < j; i++, j--) s = s + i;
    return s;
  }

  int existing(int n) {
    int i;
    int s = 0;
    for (i = 0; i < n; i++) {
      s = s + i;
    }
    return s;
  }

  int sum(int[] xs) {
    int s = 0;
    for (int x : xs) {
      s = s + x;
    }
    return s;
  }

  long widen(int[] xs) {
    long s = 0;
    for (long x : xs) s = s + x;
    return s;
  }

  boolean search(List<String> list, String wanted) {
    for (String e : list) {
      if (e.equals(wanted)) {
        return true;
      }
    }
    return false;
  }

  int count(Iterable<String> items) {
    int n = 0;
    for (String e : items) n++;
    return n;
  }

  int nested(int[][] grid) {
    int s = 0;
    for (int[] row : grid) {
      for (int x : row) {
        s = s + x;
      }
    }
    return s;
  }

  int counted(int n) {
    int s = 0;
    for (long i = 0; i < n; i++) {
      s = s + 1;
    }
    return s;
  }

  void update() {
    int i = 0;
    for (i++; ; ) {}
  }

  void map(Map<String, String> m) {
    for (Object o : m) {}
  }
}
