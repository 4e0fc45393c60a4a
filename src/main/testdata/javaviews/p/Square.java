package p;

public final class Square implements Shape {
  private final int side;

  public Square(int side) {
    this.side = side;
  }

  @Override
  public int area() {
    return side * side;
  }
}
