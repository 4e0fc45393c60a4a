package p;

import java.io.FilterInputStream;
import java.io.InputStream;

// A stream over another one that hands its bytes to a codec.
public class Wrapped<C extends Codec> extends FilterInputStream {
  private final C codec;
  private Mode mode = Mode.PLAIN;
  private boolean done;

  public Wrapped(InputStream in, C codec) {
    super(in);
    this.codec = codec;
  }

  @Override
  public boolean markSupported() {
    return false;
  }

  @Override
  public int available() {
    return done ? 0 : 1;
  }

  public boolean strict() {
    return mode == Mode.STRICT;
  }

  public int run(byte[] data) {
    return codec.code(data);
  }

  public static int twice(int x) {
    return 2 * x;
  }
}
