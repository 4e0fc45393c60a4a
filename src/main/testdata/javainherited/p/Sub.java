package p;

public class Sub extends Base {
  public Sub(int shift) {
    super(shift);
  }

  // An unqualified call of an inherited method, which calls this class's
  // own inner.
  public String encode(String text) {
    String wrapped = wrap(text);
    if (wrapped != null && wrapped.length() > 3) {
      return "long " + wrapped;
    }
    return wrapped;
  }

  @Override
  protected String inner(String text) {
    return text.length() > shift ? "long" : "x";
  }

  public static int twice(int a) {
    return 2 * a;
  }
}
