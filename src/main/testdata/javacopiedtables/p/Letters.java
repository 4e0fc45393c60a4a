package p;

public class Letters {
  private static final char[] DEFAULT_CODES = "01230120022455012623010202".toCharArray();

  private final char[] codes;

  public Letters() {
    this.codes = DEFAULT_CODES;
  }

  public Letters(final char[] codes) {
    this.codes = codes.clone();
  }

  public Letters(final String codes) {
    this.codes = codes.toCharArray();
  }

  // The code of an upper-case letter.
  public char code(final char letter) {
    final int index = letter - 'A';
    if (index < 0 || index >= codes.length) {
      throw new IllegalArgumentException("not mapped: " + letter);
    }
    final char c = codes[index];
    return c == '0' ? '-' : c;
  }

  public int twice(final int x) {
    if (x > 100) {
      return x / 2;
    }
    return 2 * x;
  }
}
