package p;

public class Sub extends Base {
  public Sub(int shift) {
    super(shift);
  }

  // An unqualified call of an inherited method.
  public String encode(String text) {
    return wrap(text);
  }

  public static int twice(int a) {
    return 2 * a;
  }

  @Override
  protected String inner(String text) {
    return text.length() > shift ? "long" : "short";
  }
}
