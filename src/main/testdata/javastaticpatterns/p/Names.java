package p;

import java.util.regex.Pattern;

public class Names {
  private static final Pattern MAC = Pattern.compile("^MAC");
  private static final Pattern KN = Pattern.compile("^KN");
  private static final Pattern ENDING = Pattern.compile("(EE|IE)$");
  private static final Pattern DIGIT = Pattern.compile("[0-9]");
  private static final Pattern CODE = Pattern.compile("[A-Z]{2}-[0-9]{3}");

  // A name's prefix and ending written the short way, as a phonetic code
  // does: each rewrite that applies makes the name shorter.
  public static String shorten(String name) {
    if (name == null) {
      return "";
    }
    String s = MAC.matcher(name).replaceFirst("MC");
    s = KN.matcher(s).replaceFirst("N");
    s = ENDING.matcher(s).replaceFirst("Y");
    if (s.length() + 1 < name.length()) {
      return "both:" + s;
    }
    if (s.length() < name.length()) {
      return "one:" + s;
    }
    return s;
  }

  // Every digit hidden; a text without one is told apart.
  public static String mask(String text) {
    String masked = DIGIT.matcher(text).replaceAll("#");
    if (masked.equals(text)) {
      return "plain";
    }
    return masked;
  }

  public static int code(String text) {
    if (CODE.matcher(text).matches()) {
      return 1;
    }
    return 0;
  }

  public static int clamp(int x) {
    if (x > 100) {
      return 100;
    }
    return x;
  }
}
