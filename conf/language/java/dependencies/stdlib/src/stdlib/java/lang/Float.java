package java.lang;

// Text forms, hashes and equality of floating-point values go through their
// bit patterns and the shortest decimal form, which the model does not
// compute; those methods are left out.
public final class Float extends Number implements Comparable<Float> {
  public static final float MIN_VALUE = 1.4e-45f;
  public static final float MAX_VALUE = 3.4028235e+38f;
  public static final int SIZE = 32;
  public static final int BYTES = 4;

  private final float value;

  public Float(float value) {
    this.value = value;
  }

  public static Float valueOf(float v) {
    return new Float(v);
  }

  public static boolean isNaN(float v) {
    return v != v;
  }

  public boolean isNaN() {
    return value != value;
  }

  public static boolean isInfinite(float v) {
    return v == 1.0f / 0.0f || v == -1.0f / 0.0f;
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

  public int compareTo(Float another) {
    Quillmark.unsupported();
    return 0;
  }
}
