package p;

import java.math.BigDecimal;

public class Constants {
  // A library constant whose value the declarations do not hold.
  public static String one() {
    return BigDecimal.ONE.toString();
  }

  public static int words(int bytes) {
    if (bytes < Integer.BYTES) {
      return 0;
    }
    return bytes / Integer.BYTES + Long.SIZE - Character.MAX_RADIX;
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
