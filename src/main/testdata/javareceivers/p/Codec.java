package p;

public class Codec {
  private final boolean strict;

  public Codec(final boolean strict) {
    this.strict = strict;
  }

  public boolean isStrict() {
    return strict;
  }
}
