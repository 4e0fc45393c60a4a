package p;

import java.io.FilterInputStream;
import java.io.InputStream;

// A subclass of a JDK stream class.
public class Filtered extends FilterInputStream {
  private int seen;

  public Filtered(InputStream in) {
    super(in);
  }

  public int seen() {
    return seen;
  }

  public static int half(int x) {
    return x > 0 ? x / 2 : 0;
  }
}
