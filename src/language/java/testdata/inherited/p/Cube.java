package p;

// Two levels below Shape.
class Cube extends Square {
  Cube(int v) {
    super(v + 1);
  }
}
