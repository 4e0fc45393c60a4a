package p;

public class Squares {
  static final int[] SQUARES = new int[16];
  static final int LAST;

  static {
    for (int i = 0; i < 16; i++) {
      SQUARES[i] = i * i;
    }
    LAST = SQUARES[15];
  }

  public static int square(int i) {
    if (i < 0 || i >= SQUARES.length) {
      return -1;
    }
    return SQUARES[i];
  }

  public static int last() {
    return LAST;
  }

  public static int max(int a, int b) {
    if (a > b) {
      return a;
    }
    return b;
  }
}
