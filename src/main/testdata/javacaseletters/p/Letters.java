package p;

public class Letters {
  // Upper-cases the word, then reads its first characters, German ones
  // included.
  public static int umlauts(String word) {
    String upper = word.toUpperCase();
    if (upper.length() < 2) {
      return -1;
    }
    int score = 0;
    switch (upper.charAt(0)) {
      case '\u00c4':
        score = 1;
        break;
      case '\u00d6':
        score = 2;
        break;
      case 'A':
        score = 3;
        break;
      default:
        break;
    }
    if (upper.charAt(1) == '\u00dc') {
      score += 10;
    }
    return score;
  }

  // Lower-cases the word and reads its first character.
  public static int lower(String word) {
    String lower = word.toLowerCase();
    if (lower.isEmpty()) {
      return 0;
    }
    return lower.charAt(0) == '\u00e4' ? 1 : 2;
  }

  // Keeps only the letters.
  public static String letters(String text) {
    StringBuilder out = new StringBuilder();
    for (char c : text.toCharArray()) {
      if (Character.isLetter(c)) {
        out.append(c);
      }
    }
    return out.toString();
  }

  // A character's class and case, for any char.
  public static int kind(char c) {
    if (Character.isDigit(c)) {
      return 1;
    }
    if (Character.isUpperCase(c)) {
      return Character.toLowerCase(c);
    }
    if (Character.isWhitespace(c)) {
      return 3;
    }
    return Character.toUpperCase(c);
  }

  public static int twice(int x) {
    return 2 * x;
  }
}
