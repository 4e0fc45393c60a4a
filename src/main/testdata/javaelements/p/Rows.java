package p;

public class Rows {
  private static int second() {
    return 1;
  }

  // The row read at a computed index is the row itself: the write stays.
  public static int setSecond(int[][] rows) {
    rows[second()][0] = 5;
    return rows[1][0];
  }
}
