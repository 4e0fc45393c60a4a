package p;

public class Accents {
  private static final String ACCENTED = "\u00C0\u00E0"
      + "\u0176\u0177";
  private static final String PLAIN = "AaYy";

  public static int clamp(int n) {
    return n < 0 ? 0 : n;
  }

  public static char plainOf(char c) {
    final int pos = ACCENTED.indexOf(c);
    return pos < 0 ? c : PLAIN.charAt(pos);
  }

  public static int accentedLength(int extra) {
    if (extra < 0) {
      return -1;
    }
    return ACCENTED.length() + extra;
  }
}
