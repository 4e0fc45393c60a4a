package p;

public class Doubled extends Meter {
  public Doubled() {
    super(2);
  }

  @Override
  protected int weigh(int x) {
    return 2 * x;
  }

  @Override
  protected int bonus() {
    return 10;
  }

  @Override
  public String name() {
    return "doubled";
  }
}
