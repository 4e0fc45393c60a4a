package p;

public class Words {
  // The letters of a short word, a letter repeated right after itself once,
  // and a '-' between a letter and a digit.
  public static String squeeze(final String word) {
    if (word == null || word.length() > 4) {
      return "";
    }
    final int n = word.length();
    final StringBuilder out = new StringBuilder();
    for (int i = 0; i < n; i++) {
      final char c = word.charAt(i);
      if (i > 0 && word.charAt(i - 1) == c) {
        continue;
      }
      if (out.length() > 0 && Character.isDigit(c) && !Character.isDigit(out.charAt(out.length() - 1))) {
        out.append('-');
      }
      out.append(c);
    }
    return out.toString();
  }

  // Whether the word ends with the last character of its first half.
  public static boolean mirrored(final String word) {
    final StringBuilder half = new StringBuilder(word.substring(0, word.length() / 2));
    if (half.length() == 0) {
      return false;
    }
    return word.charAt(word.length() - 1) == half.charAt(half.length() - 1);
  }

  public static int clamp(final int x, final int low, final int high) {
    if (low > high) {
      throw new IllegalArgumentException("low above high");
    }
    return x < low ? low : x > high ? high : x;
  }
}
