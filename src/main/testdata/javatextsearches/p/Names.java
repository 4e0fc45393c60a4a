package p;

public class Names {
  // Each replace searches the text for its letter; the letter kept first
  // is searched for again.
  public static String consonants(final String name) {
    final String first = name.substring(0, 1);
    String rest = name.replace("A", "");
    rest = rest.replace("E", "");
    if (rest.indexOf(first) < 0) {
      return first + rest;
    }
    return rest;
  }

  public static int twice(final int x) {
    if (x > 100) {
      return x / 2;
    }
    return x * 2;
  }
}
