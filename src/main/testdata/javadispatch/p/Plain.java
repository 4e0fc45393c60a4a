package p;

public class Plain extends Meter {
  public Plain() {
    super(1);
  }

  @Override
  protected int weigh(int x) {
    return x;
  }

  @Override
  public String name() {
    return "plain";
  }
}
