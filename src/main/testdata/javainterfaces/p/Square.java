package p;

public final class Square implements Figure {
    @Override
    public int sides() {
        return 4;
    }

    public static int count() {
        Figure f = new Square();
        return f.sides();
    }

    public static int twice(Square q) {
        Figure f = q;
        return f.sides() * 2;
    }

    // Null is an instance of nothing, even of its own static type.
    public static int kind(Square q) {
      if (q instanceof Figure) {
        return 1;
      }
      return 0;
    }
}
