package java.lang;

public final class Byte extends Number implements Comparable<Byte> {
  public static final byte MIN_VALUE = (byte) -128;
  public static final byte MAX_VALUE = (byte) 127;
  public static final int SIZE = 8;
  public static final int BYTES = 1;

  private final byte value;

  public Byte(byte value) {
    this.value = value;
  }

  public static Byte valueOf(byte v) {
    return new Byte(v);
  }

  public static Byte valueOf(String s) {
    return new Byte(parseByte(s));
  }

  static native string toPrimitiveString(byte b);

  public static String toString(byte b) {
    return new String(toPrimitiveString(b));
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

  public static int hashCode(byte value) {
    return value;
  }

  public boolean equals(Object obj) {
    if (obj instanceof Byte) {
      return value == ((Byte) obj).value;
    }
    return false;
  }

  public static int compare(byte x, byte y) {
    return (x < y) ? -1 : ((x == y) ? 0 : 1);
  }

  public int compareTo(Byte another) {
    return compare(value, another.value);
  }

  public static byte parseByte(String s) {
    int i = Integer.parseInt(s);
    if (i < MIN_VALUE || i > MAX_VALUE) {
      throw new NumberFormatException("Value out of range. Value:\"" + s + "\" Radix:10");
    }
    return (byte) i;
  }
}
