package p;

public class Spelling {
  // A code for a word: each letter that has a rule of its own goes to its
  // handler, the others are left out.
  public static String code(final String word) {
    if (word == null) {
      return "";
    }
    final StringBuilder out = new StringBuilder();
    int index = 0;
    while (index < word.length()) {
      switch (word.charAt(index)) {
        case 'C':
          index = handleC(word, out, index);
          break;
        case 'G':
          index = handleG(word, out, index);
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

  private static int handleG(final String word, final StringBuilder out, final int index) {
    if (at(word, index + 1) == 'N') {
      out.append('N');
      return index + 2;
    }
    if (at(word, index + 1) == 'H') {
      out.append('F');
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
