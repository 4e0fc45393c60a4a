package p;

public abstract class Maker {
  private final int size;

  protected Maker() {
    size = initial();
  }

  protected abstract int initial();

  public int size() {
    return size;
  }
}
