package p;

// Numbers written as text and measured: an int appended to a builder, a long
// made text by concatenation.
public class Tags {
  public static String tag(String name, int code) {
    StringBuilder b = new StringBuilder();
    if (name == null || name.isEmpty()) {
      b.append('#');
    } else {
      b.append(name.charAt(0));
    }
    b.append(code);
    if (b.length() > 5) {
      return "long";
    }
    if (b.length() == 2) {
      return b.toString() + "!";
    }
    if (code < 0) {
      return "neg" + b.length();
    }
    return b.toString();
  }

  public static int width(long v) {
    String s = "" + v;
    if (s.length() == 3 && v < 0) {
      return -3;
    }
    if (s.charAt(0) == '-') {
      return -1;
    }
    return s.length();
  }
}
