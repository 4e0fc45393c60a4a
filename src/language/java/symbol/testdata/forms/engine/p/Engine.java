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
}
