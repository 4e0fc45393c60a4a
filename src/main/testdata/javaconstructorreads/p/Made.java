package p;

public class Made {
  public static class Config {
    public int size;
  }

  private final int v;

  public Made(Config c) {
    v = c.size;
  }

  public int get() {
    return v;
  }

  public static Made make(int n) {
    Config c = new Config();
    c.size = n;
    return new Made(c);
  }
}
