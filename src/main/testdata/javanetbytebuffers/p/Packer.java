package p;

import java.nio.ByteBuffer;

// Bytes gathered in a buffer of a computed size, as the percent codec does,
// beside a method that uses none.
public class Packer {
  // Each '+' becomes a space; the array of the buffer is the result.
  public static byte[] spaces(byte[] bytes) {
    if (bytes == null) {
      return null;
    }
    ByteBuffer buffer = ByteBuffer.allocate(bytes.length);
    for (int i = 0; i < bytes.length; i++) {
      byte b = bytes[i];
      if (b == '+') {
        buffer.put((byte) ' ');
      } else {
        buffer.put(b);
      }
    }
    return buffer.array();
  }

  // A negative capacity, a put past the limit and a read past it throw;
  // otherwise the bytes read back after a flip, and what is left.
  public static int roundTrip(int capacity, byte first, byte second) {
    ByteBuffer buffer = ByteBuffer.allocate(capacity);
    buffer.put(first);
    if (capacity > 1) {
      buffer.put(second);
    }
    buffer.flip();
    int sum = buffer.get() + buffer.get();
    return sum * 10 + buffer.remaining();
  }

  // The bytes of a wrapped range, copied out after a bad range or a limit
  // past the capacity has thrown.
  public static byte[] window(byte[] data, int offset, int length) {
    ByteBuffer buffer = ByteBuffer.wrap(data, offset, length);
    byte[] out = new byte[buffer.remaining()];
    buffer.get(out);
    return out;
  }

  // A buffer given by the caller: its next byte when more than one is left,
  // else its position.
  public static int peek(ByteBuffer buffer) {
    if (buffer.remaining() > 1) {
      return buffer.get();
    }
    return buffer.position();
  }

  public static int twice(int a) {
    return 2 * a;
  }
}
