package p;

import java.util.Arrays;

public class Buffers {
  private static final int SIZE = 8192;

  static class Context {
    byte[] buffer;
    int pos;
  }

  // A work buffer as long as the input, of 8192 bytes at the least.
  public static int first(byte[] in) {
    byte[] buf = new byte[Math.max(in.length, SIZE)];
    if (in.length > 0) {
      buf[0] = in[0];
    }
    if (buf[0] > 3) {
      return 1;
    }
    return buf.length > 9000 ? 2 : 0;
  }

  // Room for size more bytes in the context's buffer: made on first use,
  // grown to twice its length (at the least) when full.
  private static byte[] ensureBufferSize(int size, Context context) {
    if (context.buffer == null) {
      context.buffer = new byte[Math.max(size, SIZE)];
      context.pos = 0;
    } else if (context.pos + size - context.buffer.length > 0) {
      int newSize = context.buffer.length * 2;
      if (newSize < context.pos + size) {
        newSize = context.pos + size;
      }
      context.buffer = Arrays.copyOf(context.buffer, newSize);
    }
    return context.buffer;
  }

  // Two bytes put through the helper; the buffer's length tells which one
  // the context got.
  public static int put(Context context, byte v) {
    byte[] b = ensureBufferSize(2, context);
    b[context.pos++] = v;
    b[context.pos++] = (byte) (v + 1);
    if (b.length == SIZE) {
      return context.buffer[0] == 7 ? 1 : 2;
    }
    return b.length;
  }

  // A result the test prints: only the short one can be written.
  public static byte[] sized(boolean big) {
    return new byte[big ? 600 : 3];
  }

  // A length of the caller's choosing past the buffer's: a negative one
  // throws.
  public static int shifted(int n) {
    byte[] b = new byte[n + SIZE];
    b[b.length - 1] = 1;
    return b.length - n;
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
