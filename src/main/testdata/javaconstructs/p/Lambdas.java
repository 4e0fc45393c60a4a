package p;

public class Lambdas {
  interface Op {
    int apply(int x);
  }

  private static final Op DOUBLE = x -> x * 2;
  private final Op inc = x -> x + 1;

  public static int doubled(int a) {
    return DOUBLE.apply(a);
  }

  public int incremented(int a) {
    return inc.apply(a);
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
