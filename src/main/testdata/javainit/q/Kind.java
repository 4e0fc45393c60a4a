package q;

public enum Kind {
  ALPHA("a"),
  BETA("b");

  private final String tag;

  Kind(final String tag) {
    this.tag = tag;
  }

  public String getTag() {
    return tag;
  }
}
