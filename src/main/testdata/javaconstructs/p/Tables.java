package p;

public class Tables {
  private static final int[] PRIMES = {2, 3, 5};
  private static final int[][] GRID = {{1, 2}, {3}};
  private static final String[] NAMES = {"zero", "one"};
  final int[] local = {7, 8};

  public static int prime(int i) {
    if (i < 0 || i >= PRIMES.length) {
      return -1;
    }
    return PRIMES[i];
  }

  public static int cell(int i) {
    if (i == 0) {
      return GRID[0][1];
    }
    return GRID[1].length;
  }

  public static int nameLength(int i) {
    if (i == 1) {
      return NAMES[1].length();
    }
    return NAMES[0].length();
  }

  public int first(int i) {
    if (i > 0) {
      return local[1];
    }
    return local[0];
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
