package java.util.regex;

// A matcher of a compiled pattern over a text: whether the whole text
// matches, whether a match is found, what the match holds (its groups and
// their bounds), and the texts replacements give. A search that goes on from
// an earlier match is not modelled.
public final class Matcher {
  private final Pattern parent;
  // The parent's text and shape, read where a call needs them fixed.
  private final String pattern;
  private final int shape;
  private final String text;
  // Whether a search ran since the matcher was made or reset: a further one
  // would go on after its match.
  private boolean searched;
  // The last search: 0 over the whole text (matches()), 1 for a match in it
  // (find()), -1 none, -2 one not modelled (replaceFirst); and whether it
  // matched (kept as its value, so that the search forks no path itself).
  private int search = -1;
  private boolean found;
  // The bounds of that match's groups, asked at the first read of one: the
  // start and end of the whole match, then of each group, -1 for a group
  // that took no part.
  private int[] bounds;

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
    search = -1;
    bounds = null;
    return this;
  }

  public boolean matches() {
    searched = true;
    bounds = null;
    search = 0;
    found = Quillmark.regexMatches(pattern, text);
    return found;
  }

  public boolean find() {
    if (searched) {
      Quillmark.unsupported();
    }
    searched = true;
    bounds = null;
    search = 1;
    found = Quillmark.regexFind(pattern, shape, text);
    return found;
  }

  // The bounds of the last match, with the JDK's exception where there is
  // none.
  private int[] matchBounds(String noMatch) {
    if (search == -2) {
      Quillmark.unsupported();
    }
    if (search < 0 || !found) {
      throw new IllegalStateException(noMatch);
    }
    // The engine takes the search's kind as a number the call fixes.
    if (bounds == null && search == 0) {
      bounds = Quillmark.regexGroups(pattern, text, 0);
    }
    if (bounds == null) {
      bounds = Quillmark.regexGroups(pattern, text, 1);
    }
    return bounds;
  }

  // The place of a group's bounds, with the JDK's exception for a group the
  // pattern does not have.
  private static int groupAt(int[] bounds, int group) {
    if (group < 0 || group > bounds.length / 2 - 1) {
      throw new IndexOutOfBoundsException("No group " + group);
    }
    return 2 * group;
  }

  public String group() {
    return group(0);
  }

  public String group(int group) {
    int[] b = matchBounds("No match found");
    int at = groupAt(b, group);
    if (b[at] == -1) {
      return null;
    }
    return text.substring(b[at], b[at + 1]);
  }

  // Named groups are not modelled.
  public String group(String name) {
    Quillmark.unsupported();
    return null;
  }

  // The JDK answers this without a match; here it needs one.
  public int groupCount() {
    if (search < 0 || !found) {
      Quillmark.unsupported();
    }
    return matchBounds("No match available").length / 2 - 1;
  }

  public int start() {
    return matchBounds("No match available")[0];
  }

  public int start(int group) {
    int[] b = matchBounds("No match available");
    return b[groupAt(b, group)];
  }

  public int end() {
    return matchBounds("No match available")[1];
  }

  public int end(int group) {
    int[] b = matchBounds("No match available");
    return b[groupAt(b, group) + 1];
  }

  // Searches from a region or a place: declared, so that a call ends its
  // path instead of costing its method.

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
    search = -2;
    bounds = null;
    return Quillmark.regexReplace(pattern, shape, text, replacement, false);
  }

  public String replaceAll(String replacement) {
    searched = true;
    search = -1;
    bounds = null;
    return Quillmark.regexReplace(pattern, shape, text, replacement, true);
  }
}
