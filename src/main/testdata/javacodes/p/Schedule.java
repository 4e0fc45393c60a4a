package p;

// Nested initializers whose int constants fill byte and short rows.
public class Schedule {
  private static final byte[][] ROUNDS = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
  private static final short[][] WIDE = {{-1, 300}, {'a'}};

  public static int at(int round, int i) {
    if (round < 0 || round >= ROUNDS.length || i < 0 || i > 2) {
      return -1;
    }
    return ROUNDS[round][i];
  }

  public static int wide(int i) {
    if (i == 0) {
      return WIDE[0][0] + WIDE[0][1];
    }
    return WIDE[1][0];
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
