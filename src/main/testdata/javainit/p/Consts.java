package p;

import java.math.BigDecimal;
import java.util.regex.Pattern;

public class Consts {
  public static final BigDecimal DEFAULT = BigDecimal.ONE;
  public static final String NAME = BigDecimal.ONE.toString();
  private static final int[] TABLE = {3, 5, 7};
  private static final int OFFSET = TABLE.length + 1;
  private static final Pattern DIGITS = Pattern.compile("[0-9]+");

  public static int pick(int i) {
    if (i < 0 || i >= TABLE.length) {
      return -1;
    }
    return TABLE[i] + OFFSET;
  }

  public static BigDecimal charset(boolean d) {
    return d ? DEFAULT : null;
  }

  public static boolean digits(String s) {
    return DIGITS.matcher(s).matches();
  }

  public static int nameLength() {
    return NAME.length();
  }
}
