package p;

import java.io.FilterOutputStream;
import java.io.IOException;
import java.io.OutputStream;

public class Tagged extends FilterOutputStream {
  private final String tag;

  public Tagged(OutputStream out, String tag) {
    super(out);
    if (tag.isEmpty()) {
      throw new IllegalArgumentException("empty tag");
    }
    this.tag = tag;
  }

  // Writes the range into a stream that holds no sink: the range check
  // comes first, and only a non-empty range reaches the sink.
  public static int written(byte[] data, int off, int len) throws IOException {
    FilterOutputStream stream = new FilterOutputStream(null);
    stream.write(data, off, len);
    return len;
  }

  public static int closedWithoutSink(Tagged stream) throws IOException {
    stream.close();
    return 1;
  }

  public static int sign(int x) {
    if (x > 0) {
      return 1;
    }
    return x < 0 ? -1 : 0;
  }
}
