package java.io;

// A stream of the bytes of an array, as the JDK's: the array is shared, not
// copied. readAllBytes (a copy of a range, whose checks differ) and
// transferTo (it needs an OutputStream) are left out.
public class ByteArrayInputStream extends InputStream {
  protected byte[] buf;
  protected int pos;
  protected int mark = 0;
  protected int count;

  public ByteArrayInputStream(byte[] buf) {
    this.buf = buf;
    this.pos = 0;
    this.count = buf.length;
  }

  public ByteArrayInputStream(byte[] buf, int offset, int length) {
    this.buf = buf;
    this.pos = offset;
    this.count = Math.min(offset + length, buf.length);
    this.mark = offset;
  }

  public int read() {
    return (pos < count) ? (buf[pos++] & 0xff) : -1;
  }

  public int read(byte[] b, int off, int len) {
    checkFromIndexSize(off, len, b.length);
    if (pos >= count) {
      return -1;
    }
    int avail = count - pos;
    if (len > avail) {
      len = avail;
    }
    if (len <= 0) {
      return 0;
    }
    Quillmark.arraycopy(buf, pos, b, off, len);
    pos += len;
    return len;
  }

  public int readNBytes(byte[] b, int off, int len) {
    int n = read(b, off, len);
    return n == -1 ? 0 : n;
  }

  public long skip(long n) {
    long k = count - pos;
    if (n < k) {
      k = n < 0 ? 0 : n;
    }
    pos += k;
    return k;
  }

  public int available() {
    return count - pos;
  }

  public boolean markSupported() {
    return true;
  }

  public void mark(int readAheadLimit) {
    mark = pos;
  }

  public void reset() {
    pos = mark;
  }

  public void close() throws IOException {}
}
