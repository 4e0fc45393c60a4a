package p;

public class Digits {
  public static final int BASE = 16;

  // Calls into the JDK that the model lacks: this method alone is refused.
  protected static int toDigit(char ch) {
    int digit = Character.getNumericValue(ch);
    if (digit == -1) {
      throw new IllegalArgumentException("not a digit");
    }
    return digit;
  }

  // Calls the refused method on one path only.
  public static int decode(char ch, boolean plain) {
    if (plain) {
      return ch - '0';
    }
    return toDigit(ch) * 2;
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
