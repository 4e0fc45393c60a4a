package p;

// A resource of the project's own: reading checks its argument, closing
// appends the resource's id to the log as a digit and throws when the
// resource was made to fail.
public class Res implements AutoCloseable {
  static int log;

  private final int id;
  private final boolean failOnClose;

  public Res(int id, boolean failOnClose) {
    this.id = id;
    this.failOnClose = failOnClose;
  }

  public int read(int x) {
    if (x < 0 || x > 1000) {
      throw new IllegalArgumentException("out of range");
    }
    return x + id;
  }

  @Override
  public void close() {
    log = log * 10 + id;
    if (failOnClose) {
      throw new IllegalStateException("closing " + id);
    }
  }
}
