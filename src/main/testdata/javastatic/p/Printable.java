package p;

import java.util.BitSet;

public class Printable {
  private static final BitSet PRINTABLE = new BitSet(256);
  private static final BitSet BLANKS = new BitSet();
  private static final BitSet COPY;

  static {
    for (int i = '!'; i <= '<'; i++) {
      PRINTABLE.set(i);
    }
    for (int i = '>'; i <= '~'; i++) {
      PRINTABLE.set(i);
    }
    BLANKS.set(' ');
    BLANKS.set('\t');
    COPY = (BitSet) PRINTABLE.clone();
  }

  public static boolean printable(int b) {
    if (b < 0) {
      b += 256;
    }
    return PRINTABLE.get(b);
  }

  // Both bits' values are branches: the tests state a printable byte and a
  // byte that is not.
  public static int kind(int b) {
    if (PRINTABLE.get(b & 0xff)) {
      return 1;
    }
    return 0;
  }

  public static boolean copied(int b) {
    return COPY.get(b & 0xff);
  }

  public static boolean blank(char c) {
    return BLANKS.get(c);
  }
}
