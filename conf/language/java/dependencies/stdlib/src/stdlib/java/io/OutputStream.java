package java.io;

// A sink of bytes. The checked IOException of the JDK's declarations is left
// out: no method here throws it, and a subclass that does declares its own.
public abstract class OutputStream implements Closeable {
  public OutputStream() {}

  public abstract void write(int b);

  public void write(byte[] b) {
    write(b, 0, b.length);
  }

  // The range check of the JDK, with its message, then one byte at a time.
  public void write(byte[] b, int off, int len) {
    InputStream.checkFromIndexSize(off, len, b.length);
    for (int i = 0; i < len; i++) {
      write(b[off + i]);
    }
  }

  public void flush() {}

  public void close() {}
}
