package p;

// Character constants where a byte or a short is declared: Java's narrowing
// of constants.
public class Alphabet {
  static final byte PAD = '=';
  private static final byte[] TABLE = {'A', 'b', '0', '+', '/'};
  private static final byte[] SEPARATOR = {'\r', '\n'};
  private static final short WIDE = 'z';
  private static final char LETTER = 'q';
  private static final byte FROM_LETTER = LETTER;

  public static int code(int i) {
    if (i < 0 || i >= TABLE.length) {
      return -1;
    }
    return TABLE[i];
  }

  public static boolean isPad(byte b) {
    return b == PAD;
  }

  public static byte escape(int i) {
    byte b = '%';
    if (i > 0) {
      b = '+';
    }
    return b;
  }

  public static int separator(int i) {
    return SEPARATOR[i & 1] + WIDE;
  }

  public static byte letter() {
    return FROM_LETTER;
  }

  public static byte quote() {
    return '"';
  }

  public static byte[] pair(int i) {
    byte[] both = {'x', (byte) i};
    return both;
  }

  public static int blank(byte b) {
    if (Character.isWhitespace(b)) {
      return 1;
    }
    return b < 0 ? -1 : 0;
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
