package p;

// A subclass that overrides a method of its superclass.
class Circle extends Shape {
  Circle(int v) {
    super(v);
  }

  int get() {
    return 100;
  }
}
