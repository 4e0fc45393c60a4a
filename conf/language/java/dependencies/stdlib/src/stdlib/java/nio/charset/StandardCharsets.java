package java.nio.charset;

public final class StandardCharsets {
  private StandardCharsets() {
  }

  public static final Charset US_ASCII = new Charset(0);
  public static final Charset ISO_8859_1 = new Charset(1);
  public static final Charset UTF_8 = new Charset(2);
  public static final Charset UTF_16BE = new Charset(3);
  public static final Charset UTF_16LE = new Charset(4);
  public static final Charset UTF_16 = new Charset(5);
}
