package p;

// Its only constructor calls a library method the model lacks: the
// instance method cannot be tested, the static one can.
public final class Guarded {
  private final Integer base;

  private Guarded(Integer base) {
    this.base = Integer.valueOf(String.format("%-4d", base));
  }

  public int plus(int x) {
    return base + x;
  }

  public static int clamp(int x) {
    return x < 0 ? 0 : x;
  }
}
