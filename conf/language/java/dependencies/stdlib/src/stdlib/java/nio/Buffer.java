package java.nio;

// The operations every buffer has, declared only: a call binds the method of
// the class that declares it, so each buffer the model holds keeps its
// position, limit and capacity itself and implements them all. The
// constructor without arguments is for the JDK's other buffers, whose
// declarations call it implicitly.
public abstract class Buffer {
  Buffer() {
  }

  public abstract int capacity();

  public abstract int position();

  public abstract Buffer position(int newPosition);

  public abstract int limit();

  public abstract Buffer limit(int newLimit);

  public abstract Buffer clear();

  public abstract Buffer flip();

  public abstract Buffer rewind();

  public abstract int remaining();

  public abstract boolean hasRemaining();
}
