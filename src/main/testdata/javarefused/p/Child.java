package p;

public class Child extends Holder {
  public Child(String text) {
    super(text);
  }

  public Child(int value) {
    super(value);
  }

  public static int made(int v) {
    if (v > 2) {
      return new Child(v).value();
    }
    return new Child("7").value();
  }
}
