package java.io;

import java.nio.charset.Charset;

// Bytes written into an array that grows as the JDK's does: 32 bytes at
// first, then to twice its length or to what a write needs, whichever is
// more. The array never leaves its field: it is copied element by element,
// into a new array made right in the field when it grows, since an array
// taken out of a field under another name would stop the path's element
// writes. write(byte[]) is declared here, not only inherited, because a call
// on the stream binds the method of the class that declares it: the
// inherited one would not reach this class's write(byte[], int, int).
public class ByteArrayOutputStream extends OutputStream {
  protected byte[] buf;

  protected int count;

  public ByteArrayOutputStream() {
    buf = new byte[32];
  }

  public ByteArrayOutputStream(int size) {
    if (size < 0) {
      throw new IllegalArgumentException("Negative initial size: " + size);
    }
    buf = new byte[size];
  }

  // A length past the largest array the JDK makes would fail there with an
  // OutOfMemoryError, which no test can expect: such a path ends here.
  private void ensureCapacity(int minCapacity) {
    int oldCapacity = buf.length;
    int minGrowth = minCapacity - oldCapacity;
    if (minGrowth > 0) {
      int newLength = oldCapacity + Math.max(minGrowth, oldCapacity);
      if (newLength <= 0 || newLength > 2147483639) {
        Quillmark.unsupported();
      }
      byte[] held = new byte[count];
      for (int i = 0; i < count; i++) {
        held[i] = buf[i];
      }
      buf = new byte[newLength];
      for (int i = 0; i < count; i++) {
        buf[i] = held[i];
      }
    }
  }

  public void write(int b) {
    ensureCapacity(count + 1);
    buf[count] = (byte) b;
    count += 1;
  }

  public void write(byte[] b) {
    write(b, 0, b.length);
  }

  public void write(byte[] b, int off, int len) {
    InputStream.checkFromIndexSize(off, len, b.length);
    ensureCapacity(count + len);
    for (int i = 0; i < len; i++) {
      buf[count + i] = b[off + i];
    }
    count += len;
  }

  public void writeBytes(byte[] b) {
    write(b, 0, b.length);
  }

  public void reset() {
    count = 0;
  }

  public byte[] toByteArray() {
    byte[] copy = new byte[count];
    for (int i = 0; i < count; i++) {
      copy[i] = buf[i];
    }
    return copy;
  }

  public int size() {
    return count;
  }

  // The machine's default charset decides the text: a path that asks for
  // it ends here.
  public String toString() {
    Quillmark.unsupported();
    return null;
  }

  public String toString(String charsetName) {
    return new String(toByteArray(), charsetName);
  }

  public String toString(Charset charset) {
    return new String(toByteArray(), charset);
  }

  public void close() {}
}
