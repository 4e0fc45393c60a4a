package p;

// Its override reads its own field, which Java has not yet set while the
// parent's constructor runs: the constructor is refused, never given the
// initialised value.
public class Echo extends Maker {
  private int base = 5;

  @Override
  protected int initial() {
    return base + 1;
  }

  public static int twice(final int x) {
    return 2 * x;
  }
}
