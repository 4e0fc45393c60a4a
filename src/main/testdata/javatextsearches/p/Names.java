package p;

import java.io.UnsupportedEncodingException;
import java.nio.charset.Charset;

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

  // The charset is named by the caller.
  public static int size(final String text, final String charsetName) throws UnsupportedEncodingException {
    return text.getBytes(charsetName).length;
  }

  public static String canonical(final String charsetName) {
    return Charset.forName(charsetName).name();
  }

  public static int twice(final int x) {
    if (x > 100) {
      return x / 2;
    }
    return x * 2;
  }
}
