package p;

// A class whose fields its subclasses inherit, read through the class itself.
class Shape {
  int v;

  Shape(int v) {
    this.v = v;
  }

  int get() {
    return v > 0 ? v : -v;
  }
}
