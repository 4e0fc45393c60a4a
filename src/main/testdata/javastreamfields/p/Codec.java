package p;

public abstract class Codec {
  protected int width;

  public abstract int code(byte[] data);

  public boolean wide() {
    return width > 8;
  }
}
