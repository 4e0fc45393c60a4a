package p;

import java.io.ByteArrayInputStream;
import java.io.FilterInputStream;
import java.io.IOException;

public class Chunks extends FilterInputStream {
  private int seen;

  public Chunks(byte[] bytes) {
    super(new ByteArrayInputStream(bytes));
  }

  public int seen() {
    return seen;
  }

  public static int first(byte[] bytes) {
    ByteArrayInputStream in = new ByteArrayInputStream(bytes);
    return in.read();
  }

  public static int copy(byte[] bytes, int off, int len) {
    ByteArrayInputStream in = new ByteArrayInputStream(bytes);
    byte[] out = new byte[4];
    return in.read(out, off, len);
  }

  public static String range(byte[] bytes, int off, int len) {
    try {
      return "read " + new ByteArrayInputStream(bytes).read(new byte[4], off, len);
    } catch (IndexOutOfBoundsException e) {
      return e.getMessage();
    }
  }

  public static long skipped(byte[] bytes, long n) {
    return new ByteArrayInputStream(bytes).skip(n);
  }

  public static int window(byte[] bytes, int offset) throws IOException {
    if (bytes.length == 0) {
      throw new IOException("empty");
    }
    ByteArrayInputStream in = new ByteArrayInputStream(bytes, offset, 2);
    return in.available();
  }

  public static int twice(int x) {
    return 2 * x;
  }
}
