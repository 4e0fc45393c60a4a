package p;

import java.util.Arrays;

public class Alphabet {
  static final Mode DEFAULT_MODE = Mode.LENIENT;
  private static final byte[] STANDARD = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
      'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '+', '/'};
  private static final byte[] URL_SAFE = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
      'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '-', '_'};

  private final Mode mode;
  private final boolean standard;

  public Alphabet(boolean urlSafe, boolean strict) {
    byte[] table = pick(urlSafe);
    if (table == null) {
      throw new IllegalStateException("no table");
    }
    if (contains(table, (byte) '=')) {
      throw new IllegalArgumentException("table holds the pad");
    }
    this.standard = Arrays.equals(table, STANDARD);
    if (!this.standard && !Arrays.equals(table, URL_SAFE)) {
      throw new IllegalStateException("unknown table");
    }
    this.mode = strict ? Mode.STRICT : DEFAULT_MODE;
  }

  static byte[] pick(boolean urlSafe) {
    return urlSafe ? URL_SAFE : STANDARD;
  }

  private static boolean contains(byte[] bytes, byte value) {
    for (byte b : bytes) {
      if (b == value) {
        return true;
      }
    }
    return false;
  }

  public boolean isStandard() {
    return standard;
  }

  public boolean isStrict() {
    return mode == Mode.STRICT;
  }

  public static int clamp(int value, int max) {
    return value > max ? max : value;
  }
}
