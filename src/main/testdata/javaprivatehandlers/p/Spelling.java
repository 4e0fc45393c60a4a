package p;

public class Spelling {
  private static final String[] SILENT = {"KN", "WR", "PS"};

  // A code of at most four letters for a word: a silent first letter is
  // skipped, and each letter that has a rule of its own goes to its handler.
  public static String code(String word) {
    if (word == null || word.isEmpty()) {
      return "";
    }
    final boolean slavic = word.indexOf('W') > -1 || word.indexOf('K') > -1 || word.contains("CZ");
    int index = 0;
    for (final String s : SILENT) {
      if (word.startsWith(s)) {
        index = 1;
        break;
      }
    }
    final StringBuilder out = new StringBuilder();
    while (index < word.length() && out.length() < 4) {
      switch (word.charAt(index)) {
        case 'C':
          index = handleC(word, out, index);
          break;
        case 'G':
          index = handleG(word, out, index, slavic);
          break;
        case 'S':
          index = handleS(word, out, index);
          break;
        default:
          index++;
          break;
      }
    }
    return out.toString();
  }

  private static char at(final String word, final int index) {
    return index < word.length() ? word.charAt(index) : '.';
  }

  private static int handleC(final String word, final StringBuilder out, final int index) {
    if (at(word, index + 1) == 'H') {
      out.append('X');
      return index + 2;
    }
    if (at(word, index + 1) == 'C') {
      out.append("KS");
      return index + 2;
    }
    out.append('K');
    return index + 1;
  }

  private static int handleG(final String word, final StringBuilder out, final int index, final boolean slavic) {
    if (at(word, index + 1) == 'N') {
      out.append('N');
      return index + 2;
    }
    if (at(word, index + 1) == 'H') {
      out.append(slavic ? 'K' : 'F');
      return index + 2;
    }
    out.append('K');
    return index + 1;
  }

  private static int handleS(final String word, final StringBuilder out, final int index) {
    if (at(word, index + 1) == 'H') {
      out.append('X');
      return index + 2;
    }
    out.append('S');
    return at(word, index + 1) == 'S' ? index + 2 : index + 1;
  }

  public static int twice(final int x) {
    if (x > 100) {
      return x / 2;
    }
    return 2 * x;
  }
}
