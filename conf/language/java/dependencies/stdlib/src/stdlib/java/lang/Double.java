package java.lang;

// Text forms, hashes and equality of floating-point values go through their
// bit patterns and the shortest decimal form, which the model does not
// compute; those methods are left out.
public final class Double extends Number implements Comparable<Double> {
  public static final double MIN_VALUE = 4.9e-324;
  public static final double MAX_VALUE = 1.7976931348623157e+308;
  public static final int SIZE = 64;
  public static final int BYTES = 8;

  private final double value;

  public Double(double value) {
    this.value = value;
  }

  public static Double valueOf(double v) {
    return new Double(v);
  }

  public static boolean isNaN(double v) {
    return v != v;
  }

  public boolean isNaN() {
    return value != value;
  }

  public static boolean isInfinite(double v) {
    return v == 1.0 / 0.0 || v == -1.0 / 0.0;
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

  public int compareTo(Double another) {
    Quillmark.unsupported();
    return 0;
  }
}
