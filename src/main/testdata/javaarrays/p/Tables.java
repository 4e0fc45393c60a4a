package p;

public class Tables {
  private static final byte[] CODES = {
      1, 8, 15, 22, 29, 36, 43, 50, 57, 64,
      71, 78, 85, 92, 99, 106, 113, 120, 127, 6,
      13, 20, 27, 34, 41, 48, 55, 62, 69, 76,
      83, 90, 97, 104, 111, 118, 125, 4, 11, 18,
  };

  private final byte[] codes;

  public Tables() {
    this.codes = CODES.clone();
  }

  public static int copied(int index) {
    byte[] copy = CODES.clone();
    copy[0] = 99;
    return copy[index] * 1000 + CODES[0] * 100 + copy.length;
  }

  // An initializer's int constants narrowed where the array is an argument.
  public static int passed(int index) {
    return pick(new byte[] {1, -2, 3}, index) + pick(new short[] {300}, 0);
  }

  private static int pick(byte[] values, int index) {
    return values[index];
  }

  private static int pick(short[] values, int index) {
    return values[index];
  }
}
