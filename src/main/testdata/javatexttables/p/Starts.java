package p;

public class Starts {
  private static final String[] SILENT_START = {"GN", "KN", "PN", "WR", "PS"};
  private static final String[] ENDINGS = {"EE", "IE", "Y"};

  // Whether a word starts with a letter pair that is not spoken, as a
  // phonetic code checks it: a walk over a table of literals.
  public static boolean isSilentStart(String value) {
    for (final String element : SILENT_START) {
      if (value.startsWith(element)) {
        return true;
      }
    }
    return false;
  }

  // The table's entries compared, searched for and looked up in the word.
  public static int ending(String word) {
    for (int i = 0; i < ENDINGS.length; i++) {
      if (word.equals(ENDINGS[i])) {
        return i;
      }
    }
    if (word.indexOf(ENDINGS[0]) > 0) {
      return 10;
    }
    if (word.contains(ENDINGS[1])) {
      return 20;
    }
    return -1;
  }

  // An entry written over, at a fixed place or at one the input chooses,
  // holds what was written.
  public static int rewritten(String word, int at) {
    String[] pair = {"AB", "CD"};
    pair[0] = word;
    if (pair[0].equals("AB")) {
      return 1;
    }
    if (at >= 0 && at < 2) {
      pair[at] = "ZZ";
    }
    if (pair[1].startsWith("Z")) {
      return 2;
    }
    return 0;
  }

  // A table given to a method that writes into it.
  public static int handedOver(String word) {
    String[] pair = {"AB", "CD"};
    fill(pair, word);
    if (pair[1].equals("CD")) {
      return 1;
    }
    return 0;
  }

  private static void fill(String[] table, String word) {
    if (word.length() > 2) {
      table[1] = word;
    }
  }

  // A null entry stays a null.
  public static int holes(boolean second) {
    String[] table = {"A", null};
    if (second) {
      return table[1].length();
    }
    return table[0].length();
  }
}
