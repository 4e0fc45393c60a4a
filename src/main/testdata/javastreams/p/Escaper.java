package p;

import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;

// Bytes gathered in an output stream, as encoders do, beside a method that
// writes none.
public class Escaper {
  // Each '%' becomes "%25"; a stream of one byte has to grow.
  public static byte[] escape(byte[] bytes) {
    if (bytes == null) {
      return null;
    }
    ByteArrayOutputStream buffer = new ByteArrayOutputStream(1);
    for (int i = 0; i < bytes.length; i++) {
      byte b = bytes[i];
      if (b == '%') {
        buffer.write('%');
        buffer.write('2');
        buffer.write('5');
      } else {
        buffer.write(b);
      }
    }
    return buffer.toByteArray();
  }

  // A range of an array (a bad range throws), the whole array after a
  // reset, and the size and text of what was written.
  public static String copy(byte[] data, int off, int len) {
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    out.write(data, off, len);
    if (out.size() > 1) {
      out.reset();
      out.writeBytes(data);
    }
    return out.size() + ":" + out.toString(StandardCharsets.ISO_8859_1);
  }

  // A negative size throws.
  public static int sized(int size) {
    ByteArrayOutputStream out = new ByteArrayOutputStream(size);
    out.write(size);
    return out.toByteArray()[0];
  }

  public static int twice(int a) {
    return 2 * a;
  }
}
