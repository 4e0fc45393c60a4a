package java.util.regex;

// A matcher of a compiled pattern over a text: whether the whole text
// matches, whether a match is found, and the texts replacements give. What a
// match holds (groups, bounds) is not modelled, nor a search that goes on
// from an earlier match.
public final class Matcher {
  private final Pattern parent;
  // The parent's text and shape, read where a call needs them fixed.
  private final String pattern;
  private final int shape;
  private final String text;
  // Whether a search ran since the matcher was made or reset: a further one
  // would go on after its match.
  private boolean searched;

  Matcher(Pattern parent, String text) {
    // The JDK reads the text's length at once.
    text.length();
    this.parent = parent;
    this.pattern = parent.pattern;
    this.shape = parent.shape;
    this.text = text;
  }

  public Pattern pattern() {
    return parent;
  }

  public Matcher reset() {
    searched = false;
    return this;
  }

  public boolean matches() {
    searched = true;
    return Quillmark.regexMatches(pattern, text);
  }

  public boolean find() {
    if (searched) {
      Quillmark.unsupported();
    }
    searched = true;
    return Quillmark.regexFind(pattern, shape, text);
  }

  // What a match holds, and searches from a region or the start: declared,
  // so that a call ends its path instead of costing its method.
  public String group() {
    Quillmark.unsupported();
    return null;
  }

  public String group(int group) {
    Quillmark.unsupported();
    return null;
  }

  public String group(String name) {
    Quillmark.unsupported();
    return null;
  }

  public int groupCount() {
    Quillmark.unsupported();
    return 0;
  }

  public int start() {
    Quillmark.unsupported();
    return 0;
  }

  public int start(int group) {
    Quillmark.unsupported();
    return 0;
  }

  public int end() {
    Quillmark.unsupported();
    return 0;
  }

  public int end(int group) {
    Quillmark.unsupported();
    return 0;
  }

  public boolean find(int start) {
    Quillmark.unsupported();
    return false;
  }

  public boolean lookingAt() {
    Quillmark.unsupported();
    return false;
  }

  public boolean hitEnd() {
    Quillmark.unsupported();
    return false;
  }

  public Matcher region(int start, int end) {
    Quillmark.unsupported();
    return null;
  }

  public Matcher reset(String input) {
    Quillmark.unsupported();
    return null;
  }

  public String replaceFirst(String replacement) {
    if (replacement == null) {
      throw new NullPointerException("replacement");
    }
    searched = true;
    return Quillmark.regexReplace(pattern, shape, text, replacement, false);
  }

  public String replaceAll(String replacement) {
    searched = true;
    return Quillmark.regexReplace(pattern, shape, text, replacement, true);
  }
}
