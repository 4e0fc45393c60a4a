package p;

public class Sounds {
  // One handler per letter over a word's characters; a word that starts
  // with "KN" or "WR" skips its silent first letter.
  public static String code(final String word) {
    if (word == null || word.isEmpty()) {
      return "";
    }
    int index = word.startsWith("KN") || word.startsWith("WR") ? 1 : 0;
    final StringBuilder out = new StringBuilder();
    while (out.length() < 3 && index < word.length()) {
      switch (word.charAt(index)) {
        case 'A':
        case 'E':
        case 'I':
        case 'O':
        case 'U':
          if (index == 0) {
            out.append('A');
          }
          index++;
          break;
        case 'B':
          out.append('P');
          index++;
          break;
        case 'C':
        case 'K':
        case 'Q':
          out.append('K');
          index++;
          break;
        case 'D':
        case 'T':
          out.append('T');
          index++;
          break;
        case 'F':
        case 'V':
          out.append('F');
          index++;
          break;
        case 'G':
        case 'J':
          out.append('J');
          index++;
          break;
        case 'L':
          out.append('L');
          index++;
          break;
        case 'M':
        case 'N':
          out.append('N');
          index++;
          break;
        case 'R':
          out.append('R');
          index++;
          break;
        case 'S':
        case 'Z':
          out.append('S');
          index++;
          break;
        default:
          index++;
          break;
      }
    }
    return out.toString();
  }

  // Only 'B' and 'b' reach the switch, and 'b' is no case of it.
  public static int mark(final char c) {
    if ((c | 0x20) != 'b') {
      return 0;
    }
    switch (c) {
      case 'A':
        return 1;
      case 'B':
        return 2;
      case 'C':
        return 3;
      case 'D':
        return 4;
      default:
        return 5;
    }
  }

  public static int twice(final int x) {
    if (x > 100) {
      return x / 2;
    }
    return 2 * x;
  }
}
