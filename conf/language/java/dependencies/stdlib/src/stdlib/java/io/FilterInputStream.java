package java.io;

// A stream that passes every call on to the stream it holds.
public class FilterInputStream extends InputStream {
  protected volatile InputStream in;

  protected FilterInputStream(InputStream in) {
    this.in = in;
  }

  // Not the JDK's: the declarations of the JDK's own filter streams
  // (buffered, data, digest, cipher streams) are written as stubs, which
  // call super() implicitly. Code that javac accepts never calls it.
  protected FilterInputStream() {}

  public int read() throws IOException {
    return in.read();
  }

  public int read(byte[] b) throws IOException {
    return read(b, 0, b.length);
  }

  public int read(byte[] b, int off, int len) throws IOException {
    return in.read(b, off, len);
  }

  public long skip(long n) throws IOException {
    return in.skip(n);
  }

  public int available() throws IOException {
    return in.available();
  }

  public void close() throws IOException {
    in.close();
  }

  public void mark(int readlimit) {
    in.mark(readlimit);
  }

  public void reset() throws IOException {
    in.reset();
  }

  public boolean markSupported() {
    return in.markSupported();
  }
}
