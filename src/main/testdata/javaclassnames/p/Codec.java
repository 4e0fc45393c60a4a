package p;

// An encoder that names the class of an object it cannot take, as codecs do,
// and the names of classes known where they are read.
public class Codec {
  static final class Inner {}

  public Object encode(Object value) {
    if (value == null) {
      return null;
    }
    if (value instanceof String) {
      return "<" + value + ">";
    }
    throw new IllegalArgumentException("Objects of type " + value.getClass().getName() + " cannot be encoded");
  }

  // A final class's name (null text throws), class literals of a top-level
  // and a nested class and of an interface, and an object made right here.
  public static String describe(String text, int n) {
    if (n > 0) {
      return text.getClass().getSimpleName() + n;
    }
    if (n < 0) {
      return Codec.class.getName() + " " + Inner.class.getName() + " " + String.class.getSimpleName() + " "
          + Runnable.class.getName();
    }
    return new Inner().getClass().getSimpleName() + new Codec().getClass().getName();
  }

  // A class that is not final may have subclasses: only the null object has
  // a test.
  public static String nameOf(Codec codec) {
    return codec.getClass().getName();
  }

  public static int twice(int a) {
    return 2 * a;
  }
}
