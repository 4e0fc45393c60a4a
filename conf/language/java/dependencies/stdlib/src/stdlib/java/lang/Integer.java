package java.lang;

public final class Integer extends Number implements Comparable<Integer> {
  public static final int MIN_VALUE = 0x80000000;
  public static final int MAX_VALUE = 0x7fffffff;
  public static final int SIZE = 32;
  public static final int BYTES = 4;

  private final int value;

  public Integer(int value) {
    this.value = value;
  }

  public static Integer valueOf(int v) {
    return new Integer(v);
  }

  public static Integer valueOf(String s) {
    return new Integer(parseInt(s));
  }

  // A system property is the running program's: only a name that names no
  // property (null or empty, which the JDK answers with the default) is
  // known; any other name ends the path.
  public static Integer getInteger(String nm, int val) {
    if (nm == null || nm.isEmpty()) {
      return Integer.valueOf(val);
    }
    Quillmark.unsupported();
    return null;
  }

  static native string toPrimitiveString(int i);

  public static String toString(int i) {
    return new String(toPrimitiveString(i));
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
    return value;
  }

  public static int hashCode(int value) {
    return value;
  }

  public boolean equals(Object obj) {
    if (obj instanceof Integer) {
      return value == ((Integer) obj).value;
    }
    return false;
  }

  public static int compare(int x, int y) {
    return (x < y) ? -1 : ((x == y) ? 0 : 1);
  }

  public int compareTo(Integer another) {
    return compare(value, another.value);
  }

  public static int parseInt(String s) {
    if (s == null) {
      throw new NumberFormatException("Cannot parse null string");
    }
    int len = s.length();
    if (len == 0) {
      throw forInputString(s);
    }
    int i = 0;
    boolean negative = false;
    int limit = -MAX_VALUE;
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
    int multmin = limit / 10;
    int result = 0;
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

  public static int signum(int i) {
    if (i > 0) {
      return 1;
    }
    if (i < 0) {
      return -1;
    }
    return 0;
  }

  public static int max(int a, int b) {
    return a >= b ? a : b;
  }

  public static int min(int a, int b) {
    return a <= b ? a : b;
  }

  public static int sum(int a, int b) {
    return a + b;
  }

  public static int rotateLeft(int i, int distance) {
    // The shift by -distance, without negating MIN_VALUE.
    return (i << distance) | (i >>> ((32 - (distance & 31)) & 31));
  }

  public static int rotateRight(int i, int distance) {
    return (i >>> distance) | (i << ((32 - (distance & 31)) & 31));
  }

  public static int reverseBytes(int i) {
    return (i << 24) | ((i & 0xff00) << 8) | ((i >>> 8) & 0xff00) | (i >>> 24);
  }

  public static int compareUnsigned(int x, int y) {
    return compare(x ^ MIN_VALUE, y ^ MIN_VALUE);
  }
}
