package p;

public class Big extends Maker {
  public Big() {
    // empty
  }

  @Override
  protected int initial() {
    return 8;
  }

  public static int made() {
    return new Big().size();
  }
}
