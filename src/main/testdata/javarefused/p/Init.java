package p;

public class Init {
  public class Inner {
    private final StringBuilder good = new StringBuilder();
    private final StringBuilder bad = new StringBuilder(String.format("%-4d", size()));
    private final int max;

    public Inner(int max) {
      this.max = max;
    }

    public int goodLength() {
      return good.length() + max;
    }

    public int badLength() {
      return bad.length() + max;
    }
  }

  public int size() {
    return 4;
  }
}
