package p;

public abstract class Shape {
  protected int sides;

  public abstract int area();

  public int sides() {
    return sides;
  }

  public static int sidesOf(Shape s) {
    if (s == null) {
      return -1;
    }
    return s.sides;
  }

  public static int count(Shape[] shapes) {
    if (shapes == null) {
      return -1;
    }
    int n = 0;
    for (int i = 0; i < shapes.length && i < 2; i++) {
      if (shapes[i] != null) {
        n++;
      }
    }
    return n;
  }
}
