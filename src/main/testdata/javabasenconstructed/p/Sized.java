package p;

public class Sized extends Counted {
  private int n = 5;

  public Sized() {
    super();
  }

  @Override
  protected int size() {
    return n;
  }

  public int seen() {
    return seen;
  }
}
