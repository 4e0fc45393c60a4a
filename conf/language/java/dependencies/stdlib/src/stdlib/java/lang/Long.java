package java.lang;

public final class Long extends Number implements Comparable<Long> {
  public static final long MIN_VALUE = 0x8000000000000000L;
  public static final long MAX_VALUE = 0x7fffffffffffffffL;
  public static final int SIZE = 64;
  public static final int BYTES = 8;

  private final long value;

  public Long(long value) {
    this.value = value;
  }

  public static Long valueOf(long v) {
    return new Long(v);
  }

  public static Long valueOf(String s) {
    return new Long(parseLong(s));
  }

  static native string toPrimitiveString(long l);

  public static String toString(long l) {
    return new String(toPrimitiveString(l));
  }

  public String toString() {
    return new String(toPrimitiveString(value));
  }

  public byte byteValue() {
    return (byte) value;
  }

  public short shortValue() {
    return (short) value;
  }

  public int intValue() {
    return (int) value;
  }

  public long longValue() {
    return (long) value;
  }

  public float floatValue() {
    return (float) value;
  }

  public double doubleValue() {
    return (double) value;
  }

  public int hashCode() {
    return (int) (value ^ (value >>> 32));
  }

  public static int hashCode(long value) {
    return (int) (value ^ (value >>> 32));
  }

  public boolean equals(Object obj) {
    if (obj instanceof Long) {
      return value == ((Long) obj).value;
    }
    return false;
  }

  public static int compare(long x, long y) {
    return (x < y) ? -1 : ((x == y) ? 0 : 1);
  }

  public int compareTo(Long another) {
    return compare(value, another.value);
  }

  public static long parseLong(String s) {
    if (s == null) {
      throw new NumberFormatException("Cannot parse null string");
    }
    int len = s.length();
    if (len == 0) {
      throw forInputString(s);
    }
    int i = 0;
    boolean negative = false;
    long limit = -MAX_VALUE;
    char first = s.charAt(0);
    if (first < '0') {
      if (first == '-') {
        negative = true;
        limit = MIN_VALUE;
      } else if (first != '+') {
        throw forInputString(s);
      }
      if (len == 1) {
        throw forInputString(s);
      }
      i = 1;
    }
    long multmin = limit / 10;
    long result = 0;
    while (i < len) {
      char c = s.charAt(i);
      i++;
      // Digits of other scripts count too; the model knows only ASCII.
      if (c > 127) {
        Quillmark.unsupported();
      }
      if (c < '0' || c > '9') {
        throw forInputString(s);
      }
      int digit = c - '0';
      if (result < multmin) {
        throw forInputString(s);
      }
      result = result * 10;
      if (result < limit + digit) {
        throw forInputString(s);
      }
      result = result - digit;
    }
    if (negative) {
      return result;
    }
    return -result;
  }

  static NumberFormatException forInputString(String s) {
    return new NumberFormatException("For input string: \"" + s + "\"");
  }

  public static int signum(long i) {
    if (i > 0) {
      return 1;
    }
    if (i < 0) {
      return -1;
    }
    return 0;
  }

  public static long max(long a, long b) {
    return a >= b ? a : b;
  }

  public static long min(long a, long b) {
    return a <= b ? a : b;
  }

  public static long sum(long a, long b) {
    return a + b;
  }

  public static long rotateLeft(long i, int distance) {
    // The shift by -distance, without negating MIN_VALUE.
    return (i << distance) | (i >>> ((64 - (distance & 63)) & 63));
  }

  public static long rotateRight(long i, int distance) {
    return (i >>> distance) | (i << ((64 - (distance & 63)) & 63));
  }

  public static long reverseBytes(long i) {
    i = (i & 0x00ff00ff00ff00ffL) << 8 | (i >>> 8) & 0x00ff00ff00ff00ffL;
    return (i << 48) | ((i & 0xffff0000L) << 16) | ((i >>> 16) & 0xffff0000L) | (i >>> 48);
  }
}
