package p;

public class Chunks {
  public static class Builder extends Parts<Chunks, Builder> {
    public Builder() {
      // empty
    }

    @Override
    public Chunks get() {
      return new Chunks(this);
    }
  }

  private final byte[] single = new byte[1];
  private final byte[] buf;
  private final boolean wide;

  public static Builder builder() {
    return new Builder();
  }

  // The builder passes itself as its generic parent.
  private Chunks(Parts<Chunks, Builder> parts) {
    this.wide = parts.getWide();
    this.buf = new byte[wide ? 4096 : 8192];
  }

  public Chunks(boolean wide) {
    this(builder().setWide(wide));
  }

  // A block with a header byte and a trailer the caller gives.
  public static byte[] block(byte last) {
    byte[] b = new byte[1000];
    b[0] = 7;
    b[b.length - 1] = last;
    return b;
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
