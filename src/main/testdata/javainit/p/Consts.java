package p;

import java.math.BigInteger;
import java.util.regex.Pattern;

public class Consts {
  public static final BigInteger DEFAULT = BigInteger.ONE;
  public static final String NAME = BigInteger.ONE.toString();
  private static final int[] TABLE = {3, 5, 7};
  private static final int OFFSET = TABLE.length + 1;
  private static final Pattern DIGITS = Pattern.compile("[0-9]+");

  public static int pick(int i) {
    if (i < 0 || i >= TABLE.length) {
      return -1;
    }
    return TABLE[i] + OFFSET;
  }

  public static BigInteger charset(boolean d) {
    return d ? DEFAULT : null;
  }

  public static boolean digits(String s) {
    return DIGITS.matcher(s).matches();
  }

  public static int nameLength() {
    return NAME.length();
  }
}
