package p;

import java.util.Objects;

// Its only constructor calls a library method the model lacks: the
// instance method cannot be tested, the static one can.
public final class Guarded {
  private final Integer base;

  private Guarded(Integer base) {
    this.base = Objects.requireNonNull(base);
  }

  public int plus(int x) {
    return base + x;
  }

  public static int clamp(int x) {
    return x < 0 ? 0 : x;
  }
}
