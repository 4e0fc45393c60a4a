package p;

import java.nio.ByteBuffer;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;

// Arrays handed back by a helper under the name of one of its locals: the
// buffer's own array or a copy of its bytes, and a field's array, beside a
// method that uses none.
public class Bytes {
  private final Charset charset = StandardCharsets.UTF_8;

  private byte[] buf = new byte[4];

  // The buffer's array when it holds exactly the remaining bytes, else a
  // copy of them.
  private static byte[] toByteArray(final ByteBuffer byteBuffer) {
    final int remaining = byteBuffer.remaining();
    if (byteBuffer.hasArray()) {
      final byte[] byteArray = byteBuffer.array();
      if (remaining == byteArray.length) {
        byteBuffer.position(remaining);
        return byteArray;
      }
    }
    final byte[] byteArray = new byte[remaining];
    byteBuffer.get(byteArray);
    return byteArray;
  }

  public String text(final ByteBuffer buffer) {
    return new String(toByteArray(buffer), charset);
  }

  public int letters(final ByteBuffer buffer) {
    return new String(toByteArray(buffer), charset).toCharArray().length;
  }

  private byte[] field() {
    final byte[] byteArray = buf;
    return byteArray;
  }

  // A write through the returned name is a write into the field's array.
  public int written(byte v) {
    byte[] out = field();
    out[1] = v;
    return buf[1] + out.length;
  }

  // The caller's own variable of the same name stays apart from the result.
  public int shadowed(int n) {
    byte[] byteArray = new byte[2];
    byte[] out = field();
    return out.length * 10 + byteArray.length + n;
  }

  public static int twice(int a) {
    return 2 * a;
  }
}
