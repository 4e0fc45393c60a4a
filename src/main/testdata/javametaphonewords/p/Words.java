package p;

import java.util.Locale;

public class Words {
  // A word in capitals that holds "WITZ" holds a "W": the last search
  // can only fail once the first one failed.
  public static int origin(String word) {
    if (word == null) {
      return 0;
    }
    String upper = word.trim().toUpperCase(Locale.ENGLISH);
    if (upper.indexOf('W') > -1 || upper.indexOf('K') > -1 || upper.contains("CZ") || upper.contains("WITZ")) {
      return 1;
    }
    return upper.length() > 2 ? 2 : 3;
  }
}
