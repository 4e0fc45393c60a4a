package p;

public abstract class Meter {
  protected int total;
  private final int unit;

  protected Meter(int unit) {
    this.unit = unit;
  }

  protected abstract int weigh(int x);

  protected int bonus() {
    return 1;
  }

  public int add(int x) {
    if (x < 0) {
      return -1;
    }
    total += weigh(x) + bonus();
    return total;
  }

  public int measure(int x) {
    if (x > 1000) {
      return 0;
    }
    return weigh(x) + bonus();
  }

  public int getTotal() {
    return total;
  }

  public int unit() {
    return unit;
  }

  public String name() {
    return "meter";
  }
}
