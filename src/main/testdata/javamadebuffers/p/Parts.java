package p;

// The settings a builder collects; each setter hands back the builder itself.
public abstract class Parts<T, B extends Parts<T, B>> {
  private boolean wide;

  @SuppressWarnings("unchecked")
  B asThis() {
    return (B) this;
  }

  boolean getWide() {
    return wide;
  }

  public B setWide(boolean wide) {
    this.wide = wide;
    return asThis();
  }

  public abstract T get();
}
