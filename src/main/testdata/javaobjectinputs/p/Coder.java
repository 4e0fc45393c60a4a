package p;

// Methods that take any object and look at what it is, beside one that does
// not.
public class Coder {
  private final int shift;

  public Coder(int shift) {
    this.shift = shift;
  }

  public Object encode(Object obj) {
    if (obj instanceof byte[]) {
      return encodeBytes((byte[]) obj);
    } else if (obj instanceof String) {
      return encodeText((String) obj);
    }
    throw new IllegalArgumentException("Objects of type " + obj.getClass().getName() + " cannot be encoded");
  }

  public byte[] encodeBytes(byte[] data) {
    if (data.length == 0) {
      return data;
    }
    return new byte[] {data[0]};
  }

  public String encodeText(String text) {
    if (text.length() > 2) {
      return text.substring(0, 2);
    }
    return text + shift;
  }

  // Another array, and the input itself, given back as objects.
  public static Object widen(Object o) {
    if (o instanceof byte[]) {
      return new char[((byte[]) o).length];
    }
    return o;
  }

  // Object's equals on a value that may be a text: a text runs its own.
  public static boolean matches(Object o) {
    if (o instanceof Integer) {
      return false;
    }
    return o.equals(o);
  }

  @Override
  public boolean equals(Object other) {
    if (!(other instanceof Coder)) {
      return false;
    }
    return ((Coder) other).shift == shift;
  }

  @Override
  public int hashCode() {
    return shift;
  }

  public static int twice(int a) {
    return 2 * a;
  }
}
