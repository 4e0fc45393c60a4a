package p;

public class Functions {
  interface Op {
    int apply(int x);
  }

  interface Combine {
    int combine(Functions f, int x);
  }

  interface Same<T> {
    T same(T x);
  }

  interface Maker {
    Box make(int v);
  }

  static class Box {
    final int v;

    Box(int v) {
      this.v = v;
    }

    int doubled() {
      return v * 2;
    }
  }

  private int base = 3;

  static int run(Op op, int v) {
    return op.apply(v);
  }

  static int negate(int x) {
    return -x;
  }

  int plusBase(int x) {
    return x + base;
  }

  // Lambdas passed as arguments: an expression body and a block body.
  public static int passed(int a) {
    if (a > 3) {
      return run(x -> x * 2, a);
    }
    return run(x -> {
      if (x < 0) {
        return 0;
      }
      return x + 1;
    }, a);
  }

  // A lambda returned as the method's result.
  static Op inverse() {
    return x -> - x;
  }

  // Method references: a static method, a method of this, a method of the
  // first parameter and a constructor.
  public static int staticReference(int a) {
    return run(Functions::negate, a);
  }

  public int boundReference(int a) {
    return run(this::plusBase, a) + run(x -> x - base, a);
  }

  public static int unboundReference(Functions f, int a) {
    Combine c = Functions::plusBase;
    return c.combine(f, a);
  }

  public static int constructed(int a) {
    Maker m = Box::new;
    return m.make(a).doubled();
  }

  // A lambda that reads a local variable.
  public static int captures(int a) {
    return run(x -> x + a, 1);
  }

  // A lambda of a generic interface.
  public static String generic(String s) {
    Same<String> f = x -> x + "!";
    return f.same(s);
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
