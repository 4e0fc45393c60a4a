package p;

// A subclass with a field of its own.
class Square extends Shape {
  int side;

  Square(int v) {
    super(v);
    side = v * 2;
  }
}
