package java.nio;

// A buffer over an array of bytes, as allocate and wrap make it in the JDK
// (a heap buffer: writable, with its array). allocate makes the array right
// in the field, so puts into it are element writes the engine follows; a
// wrapped array is the caller's array under a second name, as in the JDK, so
// a path that writes into it ends there. Views, slices, duplicates, the
// multi-byte accessors, the byte order and the mark are left out. The
// constructors are not public: code outside the package gets buffers from
// allocate and wrap only; the one without arguments is for the JDK's
// subclasses, whose declarations call it implicitly.
public class ByteBuffer extends Buffer {
  byte[] hb;

  int position;

  int limit;

  int capacity;

  ByteBuffer() {
    hb = new byte[0];
  }

  // The array is made right in the field: one passed in would be a second
  // name for it.
  ByteBuffer(int capacity) {
    hb = new byte[capacity];
    this.capacity = capacity;
    this.limit = capacity;
  }

  ByteBuffer(byte[] hb, int position, int limit) {
    this.hb = hb;
    this.capacity = hb.length;
    this.limit = limit;
    this.position = position;
  }

  // A buffer given from outside (an input of the code under test) has
  // whatever values the engine takes for its fields; a state no JDK buffer
  // has (no array, a capacity other than its length, a position or limit
  // out of order) ends the path here instead of giving a test or an
  // exception Java never shows. One check per condition: a single check of
  // all four with & forked into each combination of them. A buffer made
  // here always passes. Each check costs the path a query, so the
  // single-byte get and put, which loops call once per byte, make none.
  private void held() {
    if (hb == null) {
      Quillmark.unsupported();
    }
    if (capacity != hb.length) {
      Quillmark.unsupported();
    }
    if (position < 0) {
      Quillmark.unsupported();
    }
    if (position > limit) {
      Quillmark.unsupported();
    }
    if (limit > capacity) {
      Quillmark.unsupported();
    }
  }

  public static ByteBuffer allocate(int capacity) {
    if (capacity < 0) {
      throw new IllegalArgumentException("capacity < 0: (" + capacity + " < 0)");
    }
    return new ByteBuffer(capacity);
  }

  public static ByteBuffer wrap(byte[] array) {
    return new ByteBuffer(array, 0, array.length);
  }

  // The JDK turns the failed position or limit into an exception without a
  // message.
  public static ByteBuffer wrap(byte[] array, int offset, int length) {
    int capacity = array.length;
    if (offset < 0 || offset > capacity || length < 0 || length > capacity - offset) {
      throw new IndexOutOfBoundsException();
    }
    return new ByteBuffer(array, offset, offset + length);
  }

  public byte get() {
    if (position >= limit) {
      throw new BufferUnderflowException();
    }
    byte b = hb[position];
    position += 1;
    return b;
  }

  public ByteBuffer get(byte[] dst) {
    return get(dst, 0, dst.length);
  }

  public ByteBuffer get(byte[] dst, int offset, int length) {
    held();
    checkFromIndexSize(offset, length, dst.length);
    if (length > limit - position) {
      throw new BufferUnderflowException();
    }
    for (int i = 0; i < length; i++) {
      dst[offset + i] = hb[position + i];
    }
    position += length;
    return this;
  }

  public ByteBuffer put(byte b) {
    if (position >= limit) {
      throw new BufferOverflowException();
    }
    hb[position] = b;
    position += 1;
    return this;
  }

  public final ByteBuffer put(byte[] src) {
    return put(src, 0, src.length);
  }

  public ByteBuffer put(byte[] src, int offset, int length) {
    held();
    checkFromIndexSize(offset, length, src.length);
    if (length > limit - position) {
      throw new BufferOverflowException();
    }
    for (int i = 0; i < length; i++) {
      hb[position + i] = src[offset + i];
    }
    position += length;
    return this;
  }

  // The range check of Objects.checkFromIndexSize, with its message.
  private static void checkFromIndexSize(int off, int len, int length) {
    if (off < 0 || len < 0 || len > length - off) {
      throw new IndexOutOfBoundsException(
          "Range [" + off + ", " + off + " + " + len + ") out of bounds for length " + length);
    }
  }

  public final boolean hasArray() {
    held();
    return true;
  }

  public final byte[] array() {
    held();
    return hb;
  }

  public final int arrayOffset() {
    held();
    return 0;
  }

  public final int capacity() {
    held();
    return capacity;
  }

  public final int position() {
    held();
    return position;
  }

  public ByteBuffer position(int newPosition) {
    held();
    if (newPosition > limit) {
      throw new IllegalArgumentException("newPosition > limit: (" + newPosition + " > " + limit + ")");
    }
    if (newPosition < 0) {
      throw new IllegalArgumentException("newPosition < 0: (" + newPosition + " < 0)");
    }
    position = newPosition;
    return this;
  }

  public final int limit() {
    held();
    return limit;
  }

  public ByteBuffer limit(int newLimit) {
    held();
    if (newLimit > capacity) {
      throw new IllegalArgumentException("newLimit > capacity: (" + newLimit + " > " + capacity + ")");
    }
    if (newLimit < 0) {
      throw new IllegalArgumentException("newLimit < 0: (" + newLimit + " < 0)");
    }
    limit = newLimit;
    if (position > newLimit) {
      position = newLimit;
    }
    return this;
  }

  public ByteBuffer clear() {
    held();
    position = 0;
    limit = capacity;
    return this;
  }

  public ByteBuffer flip() {
    held();
    limit = position;
    position = 0;
    return this;
  }

  public ByteBuffer rewind() {
    held();
    position = 0;
    return this;
  }

  public final int remaining() {
    held();
    int rem = limit - position;
    return rem > 0 ? rem : 0;
  }

  public final boolean hasRemaining() {
    held();
    return position < limit;
  }
}
