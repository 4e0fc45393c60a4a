package p;

class Engine {
  static int sum(int[] xs) {
    int s = 0;
    for (int x : xs) {
      s = s + x;
    }
    return s;
  }

  static long total(int[] xs) {
    long s = 0;
    for (long x : xs) {
      s = s + x;
    }
    return s;
  }

  static int classify(int x) {
    int r = 0;
    switch (x) {
      case 1:
        r = 10;
      case 2:
        r = r + 20;
        break;
      case 3:
        return 3;
      default:
        r = -1;
    }
    return r;
  }

  static int cells(int n) {
    int[][] g = new int[2][3];
    g[1][2] = n;
    int[] row = {n, 1};
    if (g[1][2] > 5) {
      return row[1];
    }
    return g[0][0] - 1;
  }

  static int guard(int x, RuntimeException e) {
    switch (x) {
      case 1:
        throw e;
      case 2:
        return 2;
      default:
        return 0;
    }
  }

  static int pick(Color c) {
    switch (c) {
      case RED:
        return 1;
      case GREEN:
        return 2;
      default:
        return 0;
    }
  }

  static final String JUN = "jun";

  // Labels are literals or String constants.
  static int daysIn(String month) {
    switch (month) {
      case "feb":
        return 28;
      case "apr":
      case JUN:
        return 30;
      default:
        return 31;
    }
  }

  // The position of the first null string, or -1.
  static int find(Pair xs) {
    int i = 0;
    for (String x : xs) {
      if (x == null) {
        return i;
      }
      i = i + 1;
    }
    return -1;
  }
}

enum Color {
  RED,
  GREEN
}

// Two strings iterated in order.
class Pair implements Iterable<String> {
  String first;
  String second;

  static Pair of(String first, String second) {
    Pair p = new Pair();
    p.first = first;
    p.second = second;
    return p;
  }

  // The iterator's own class as result type: its methods are called on it
  // directly.
  public PairIterator iterator() {
    return new PairIterator(this);
  }
}

class PairIterator implements java.util.Iterator<String> {
  Pair pair;
  int at;

  PairIterator(Pair pair) {
    this.pair = pair;
  }

  public boolean hasNext() {
    return at < 2;
  }

  public String next() {
    at = at + 1;
    if (at == 1) {
      return pair.first;
    }
    return pair.second;
  }
}
