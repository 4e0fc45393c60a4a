package p;

// Objects and nulls held where an interface is declared.
public class Holder {
  private StringBuilder text;

  public Holder(StringBuilder text) {
    this.text = text;
  }

  public CharSequence get() {
    return text;
  }

  public boolean isEmpty() {
    CharSequence held = text;
    return held == null;
  }

  public int length() {
    CharSequence held = text;
    if (held == null) {
      return -1;
    }
    return text.length();
  }

  public static CharSequence make(int n) {
    StringBuilder b = new StringBuilder("ab");
    if (n > 3) {
      b.append("c");
    }
    return b;
  }
}
