package p;

// Letters copied out of arrays into builders.
public class Letters {
  public static String tail(char[] word, int from) {
    StringBuilder b = new StringBuilder("<");
    b.append(word, from, word.length - from);
    if (b.length() > 3) {
      return "long";
    }
    return b.toString();
  }

  public static String range(char[] word, int from, int count) {
    try {
      return new StringBuilder().append(word, from, count).toString();
    } catch (IndexOutOfBoundsException e) {
      return "bad";
    }
  }

  public static int whole(char[] word) {
    StringBuilder b = new StringBuilder();
    b.append(word).append(word);
    if (b.length() == 4 && b.charAt(3) == 'x') {
      return 1;
    }
    return 0;
  }

  // Part of a text, null read as "null"; a bad range gives its message.
  public static String cut(String text, int end) {
    StringBuilder b = new StringBuilder("<");
    try {
      b.append(text, 1, end);
    } catch (IndexOutOfBoundsException e) {
      return e.getMessage();
    }
    if (text == null && b.length() > 2) {
      return b.toString();
    }
    return "text";
  }

  // Text trimmed and upper-cased, and lower-cased.
  public static String cased(String s) {
    String t = s.trim().toUpperCase(java.util.Locale.ROOT);
    if (t.equals(s)) {
      return "same";
    }
    return t + "/" + s.toLowerCase(java.util.Locale.ROOT);
  }

  // The upper case of any char.
  public static int upper(char c) {
    if (Character.toUpperCase(c) == 'Q') {
      return 1;
    }
    return 0;
  }
}
