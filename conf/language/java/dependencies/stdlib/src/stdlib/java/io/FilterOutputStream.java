package java.io;

// A stream that passes every call on to the stream it holds. The JDK's
// class also holds a lock object that guards the closed flag; the model has
// no threads and leaves it out, and a test compares such a stream without it.
public class FilterOutputStream extends OutputStream {
  protected OutputStream out;

  private volatile boolean closed;

  public FilterOutputStream(OutputStream out) {
    this.out = out;
  }

  // Not the JDK's: the declarations of the JDK's own filter streams are
  // written as stubs, which call super() implicitly. Code that javac accepts
  // never calls it.
  protected FilterOutputStream() {}

  public void write(int b) throws IOException {
    out.write(b);
  }

  public void write(byte[] b) throws IOException {
    write(b, 0, b.length);
  }

  // The JDK's range check, without a message, then one byte at a time. The
  // JDK's check ORs sums that may wrap around; this one says the same
  // without them, reading the length first as the JDK does.
  public void write(byte[] b, int off, int len) throws IOException {
    int length = b.length;
    if (off < 0 || len < 0 || len > length - off) {
      throw new IndexOutOfBoundsException();
    }
    for (int i = 0; i < len; i++) {
      write(b[off + i]);
    }
  }

  public void flush() throws IOException {
    out.flush();
  }

  // Closes once: flushes, then closes the held stream even when the flush
  // failed, and throws the flush's exception. Where closing the held stream
  // fails after a failed flush, the JDK throws the second exception with the
  // first suppressed in it, which the model does not keep: that path ends.
  public void close() throws IOException {
    if (closed) {
      return;
    }
    closed = true;
    try {
      flush();
    } catch (Throwable e) {
      try {
        out.close();
      } catch (Throwable closing) {
        Quillmark.unsupported();
      }
      throw e;
    }
    out.close();
  }
}
