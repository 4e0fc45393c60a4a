package p;

public class Self {
  interface Op {
    int apply(int x);
  }

  private int v;

  public Self(int v) {
    this.v = v;
  }

  int run(Op op) {
    return op.apply(1);
  }

  // The lambda reads this object's field, whichever object runs it.
  public int other(Self o) {
    int r = o.run(x -> v + x);
    if (r > 5) {
      return r;
    }
    return 0;
  }

  // The lambda reads a parameter and a local variable of its method.
  public int plus(int a, boolean twice) {
    final int b = twice ? a : 0;
    int r = run(x -> x + a + b);
    if (r > 3) {
      return r;
    }
    return -r;
  }

  // Stays tested beside the lambdas.
  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
