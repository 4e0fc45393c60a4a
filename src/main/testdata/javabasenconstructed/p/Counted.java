package p;

public abstract class Counted {
  final int seen;

  protected Counted() {
    this.seen = size();
  }

  protected abstract int size();
}
