package p;

public class Square extends Shape {
  private int side;

  public Square(int side) {
    this.side = side;
    this.sides = 4;
  }

  @Override
  public int area() {
    return side * side;
  }

  public static int sidesOfSquare(Square s) {
    return s == null ? 0 : s.sides;
  }
}
