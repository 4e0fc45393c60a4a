package p;

abstract class Shape {
  void area();
  abstract void perimeter();
}
