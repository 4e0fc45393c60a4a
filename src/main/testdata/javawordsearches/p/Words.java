package p;

public class Words {
  private static final String[] SILENT = {"KN", "WR", "PS"};
  private static final String[] ENDINGS = {"ER", "EN", "ES"};

  // Whether value holds one of criteria from start on, length long.
  static boolean at(final String value, final int start, final int length, final String... criteria) {
    if (start < 0 || start + length > value.length()) {
      return false;
    }
    final String target = value.substring(start, start + length);
    for (final String c : criteria) {
      if (target.equals(c)) {
        return true;
      }
    }
    return false;
  }

  // The sound of a word's first letter; a silent first letter is skipped,
  // and a word of Slavic look says its C as S.
  public static String first(String word) {
    if (word == null || word.isEmpty()) {
      return null;
    }
    final boolean slavic = word.indexOf('W') > -1 || word.indexOf('K') > -1 || word.contains("CZ");
    int index = 0;
    for (final String s : SILENT) {
      if (word.startsWith(s)) {
        index = 1;
        break;
      }
    }
    if (index >= word.length()) {
      return "";
    }
    switch (word.charAt(index)) {
      case 'A':
      case 'E':
      case 'I':
      case 'O':
      case 'U':
        return index == 0 ? "A" : "";
      case 'C':
        return at(word, index, 2, "CH") ? "X" : slavic ? "S" : "K";
      case 'N':
        return "N";
      case 'R':
        return at(word, index + 1, 2, ENDINGS) ? "RE" : "R";
      default:
        return "";
    }
  }

  public static int twice(final int x) {
    if (x > 100) {
      return x / 2;
    }
    return 2 * x;
  }
}
