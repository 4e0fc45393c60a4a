package p;

// A class whose initialisation runs on every method's paths (a table of rows
// keeps it from being taken once) and fills a table by a loop of 64
// iterations, longer than a method's own loops may run.
public class Salt {
  private static final int[][] ROWS = {{1, 2}, {3, 4}};
  private static final int[] CODES = new int[64];

  static {
    for (int i = 0; i < CODES.length; i++) {
      CODES[i] = i * 3;
    }
  }

  public static int code(int i) {
    if (i < 0 || i >= 64) {
      return -1;
    }
    return CODES[i] + ROWS[1][0];
  }

  // A method's own loop keeps its bound.
  public static int mix(int n) {
    int s = n;
    for (int i = 0; i < 64; i++) {
      s = s ^ (s << 3) ^ i;
    }
    return s;
  }
}
