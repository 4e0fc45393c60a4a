package p;

public class Calls {
  // A constructor of the standard library that the model lacks.
  public static String text(int[] codePoints) {
    return new String(codePoints, 0, 1);
  }

  // An array where the only overload takes an object.
  public static int count(char[] chars) {
    return count((Object) "x") + size(chars);
  }

  static int size(Object o) {
    return o == null ? 0 : 1;
  }

  static int count(Object o) {
    return 1;
  }

  // Methods every class inherits from Object, called without receiver.
  public boolean name() {
    return getClass() == null;
  }

  // A class literal's name, and a class literal as an object.
  public static String literal() {
    return Calls.class.getName();
  }

  public static Object type() {
    return Calls.class;
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
