package p;

public class Letters extends Codec {
  private static final byte[] TABLE = {-1, 0, 1, -1};
  private final int separatorLength;

  public Letters(byte[] separator) {
    super(TABLE, (byte) 3);
    if (anyInAlphabetOrPad(separator)) {
      throw new IllegalArgumentException("separator holds a letter");
    }
    this.separatorLength = separator == null ? 0 : separator.length;
  }

  public Letters() {
    this(new byte[] {'\r', '\n'});
  }

  @Override
  protected boolean inAlphabet(byte b) {
    return b >= 0 && b < table.length && table[b] != -1;
  }

  public int separatorLength() {
    return separatorLength;
  }

  public static int twice(int x) {
    return x * 2;
  }
}
