package p;

import java.util.Locale;

public class Codes {
  // Upper-cases the word and reads its characters one by one, as a phonetic
  // encoder does.
  public static int code(String word) {
    char[] c = word.toUpperCase(Locale.ENGLISH).toCharArray();
    if (c.length < 4) {
      return -1;
    }
    int score = 0;
    if (c[0] == 'K' && c[1] == 'N') {
      score += 1;
    }
    if (c[1] == 'H') {
      score += 2;
    }
    if (c[2] == 'X') {
      score += 4;
    }
    if (c[3] == 'E' || c[3] == '\u00c4') {
      score += 8;
    }
    return score;
  }

  // Lower-cases the word and compares a part of it and its last character.
  public static int tail(String word) {
    String lower = word.toLowerCase();
    if (lower.length() < 3) {
      return 0;
    }
    if (lower.substring(0, 2).equals("qu")) {
      return 1;
    }
    return lower.charAt(lower.length() - 1) == 'z' ? 2 : 3;
  }
}
