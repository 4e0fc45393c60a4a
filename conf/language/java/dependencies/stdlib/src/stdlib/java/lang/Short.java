package java.lang;

public final class Short extends Number implements Comparable<Short> {
  public static final short MIN_VALUE = (short) -32768;
  public static final short MAX_VALUE = (short) 32767;
  public static final int SIZE = 16;
  public static final int BYTES = 2;

  private final short value;

  public Short(short value) {
    this.value = value;
  }

  public static Short valueOf(short v) {
    return new Short(v);
  }

  public static Short valueOf(String s) {
    return new Short(parseShort(s));
  }

  static native string toPrimitiveString(short s);

  public static String toString(short s) {
    return new String(toPrimitiveString(s));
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

  public static int hashCode(short value) {
    return value;
  }

  public boolean equals(Object obj) {
    if (obj instanceof Short) {
      return value == ((Short) obj).value;
    }
    return false;
  }

  public static int compare(short x, short y) {
    return (x < y) ? -1 : ((x == y) ? 0 : 1);
  }

  public int compareTo(Short another) {
    return compare(value, another.value);
  }

  public static short parseShort(String s) {
    int i = Integer.parseInt(s);
    if (i < MIN_VALUE || i > MAX_VALUE) {
      throw new NumberFormatException("Value out of range. Value:\"" + s + "\" Radix:10");
    }
    return (short) i;
  }
}
