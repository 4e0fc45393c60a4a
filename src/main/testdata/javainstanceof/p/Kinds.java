package p;

// Instance tests on objects made here, on an object parameter and on text
// held as an object, beside a method that has none.
public class Kinds {
  static class Shape {}

  static final class Square extends Shape {}

  interface Named {}

  static final class Label implements Named {}

  public static int kind(int n) {
    Object o = null;
    if (n > 0) {
      o = new Square();
    } else if (n < 0) {
      o = new Label();
    }
    if (o instanceof Shape) {
      return 1;
    }
    if (o instanceof Named) {
      return 2;
    }
    if (o instanceof String) {
      return 3;
    }
    return 0;
  }

  public static int check(Object value) {
    if (value instanceof String) {
      return 1;
    }
    if (value instanceof byte[]) {
      return 2;
    }
    return value == null ? 0 : 3;
  }

  public static int isText(String s) {
    Object o = s;
    if (o instanceof String) {
      return 1;
    }
    return 0;
  }

  // A mocked argument is null or a mock, which is no Label.
  public static int named(Named x) {
    if (x instanceof Label) {
      return 2;
    }
    return x == null ? 0 : 1;
  }

  // An interface value made from an object of a class.
  public static int held(int n) {
    Named x = new Label();
    if (n > 0) {
      x = null;
    }
    if (x instanceof Label) {
      return 1;
    }
    return 0;
  }

  @Override
  public boolean equals(Object other) {
    if (this == other) {
      return true;
    }
    return other instanceof Kinds;
  }

  @Override
  public int hashCode() {
    return 1;
  }

  public static int twice(int a) {
    return 2 * a;
  }
}
