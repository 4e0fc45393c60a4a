package java.util.regex;

// A compiled pattern: its text and what the engine made of it. Only patterns
// the engine handles are compiled (see Quillmark.regexShape): any other one,
// and a text the path does not fix, ends the path, since the JDK may reject
// it or read it in ways not stated here. Flags are not modelled.
public final class Pattern {
  final String pattern;
  final int shape;

  private Pattern(String pattern, int shape) {
    this.pattern = pattern;
    this.shape = shape;
  }

  public static Pattern compile(String regex) {
    return new Pattern(regex, Quillmark.regexShape(regex));
  }

  public static Pattern compile(String regex, int flags) {
    if (flags != 0) {
      Quillmark.unsupported();
    }
    return compile(regex);
  }

  public static boolean matches(String regex, String input) {
    return compile(regex).matcher(input).matches();
  }

  public static String quote(String s) {
    Quillmark.unsupported();
    return null;
  }

  public String pattern() {
    return pattern;
  }

  public String toString() {
    return pattern;
  }

  public int flags() {
    return 0;
  }

  // Calls on an interface have no body to follow: String arguments, the
  // usual ones, take the overload below.
  public Matcher matcher(CharSequence input) {
    Quillmark.unsupported();
    return null;
  }

  public String[] split(CharSequence input) {
    Quillmark.unsupported();
    return null;
  }

  public String[] split(CharSequence input, int limit) {
    Quillmark.unsupported();
    return null;
  }

  public String[] split(String input) {
    return split(input, 0);
  }

  public String[] split(String input, int limit) {
    // The JDK reads the text's length at once.
    input.length();
    return Quillmark.regexSplit(pattern, shape, input, limit);
  }

  public Matcher matcher(String input) {
    return new Matcher(this, input);
  }
}
