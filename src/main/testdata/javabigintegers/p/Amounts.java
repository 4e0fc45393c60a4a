package p;

import java.math.BigInteger;

public class Amounts {
  private static final BigInteger LIMIT = BigInteger.valueOf(1000);

  // Which of two amounts is larger, and whether it is past the limit.
  public static int rank(final BigInteger a, final BigInteger b) {
    if (a.signum() < 0) {
      return -1;
    }
    final int c = a.compareTo(b);
    if (c > 0) {
      return a.compareTo(LIMIT) > 0 ? 2 : 1;
    }
    if (c == 0) {
      return 0;
    }
    return 3;
  }

  // The sum of two amounts, or zero when it is negative.
  public static BigInteger total(final BigInteger a, final long b) {
    final BigInteger sum = a.add(BigInteger.valueOf(b));
    if (sum.signum() < 0) {
      return BigInteger.ZERO;
    }
    return sum;
  }

  public static int twice(final int x) {
    if (x > 100) {
      return x / 2;
    }
    return x + x;
  }
}
