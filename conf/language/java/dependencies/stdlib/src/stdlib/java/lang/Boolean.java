package java.lang;

public final class Boolean implements Comparable<Boolean> {
  public static final Boolean TRUE = new Boolean(true);
  public static final Boolean FALSE = new Boolean(false);

  private final boolean value;

  public Boolean(boolean value) {
    this.value = value;
  }

  public static Boolean valueOf(boolean b) {
    return new Boolean(b);
  }

  public boolean booleanValue() {
    return value;
  }

  public static String toString(boolean b) {
    if (b) {
      return new String("true");
    }
    return new String("false");
  }

  public String toString() {
    return toString(value);
  }

  public int hashCode() {
    return value ? 1231 : 1237;
  }

  public boolean equals(Object obj) {
    if (obj instanceof Boolean) {
      return value == ((Boolean) obj).value;
    }
    return false;
  }

  public static int compare(boolean x, boolean y) {
    return (x == y) ? 0 : (x ? 1 : -1);
  }

  public int compareTo(Boolean b) {
    return compare(value, b.value);
  }

  public static boolean logicalAnd(boolean a, boolean b) {
    return a && b;
  }

  public static boolean logicalOr(boolean a, boolean b) {
    return a || b;
  }

  public static boolean logicalXor(boolean a, boolean b) {
    return a ^ b;
  }
}
