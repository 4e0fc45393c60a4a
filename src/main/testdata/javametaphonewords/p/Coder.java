package p;

public class Coder {
  private int limit = 4;

  public int getLimit() {
    return limit;
  }

  public void setLimit(int limit) {
    this.limit = limit;
  }

  // Its builder is made by the field's initializer, which asks the coder
  // for its limit: every result holds a builder.
  public class Result {
    private final StringBuilder text = new StringBuilder(getLimit());
    private final int max;

    public Result(int max) {
      this.max = max;
    }

    // The builder's append gives the builder back; nothing takes it here.
    public void add(char c) {
      if (text.length() < max) {
        text.append(c);
      }
    }

    public boolean isFull() {
      return text.length() >= max;
    }

    public String get() {
      return text.toString();
    }
  }

  public static int twice(int x) {
    return x > 10 ? x - 10 : x;
  }
}
