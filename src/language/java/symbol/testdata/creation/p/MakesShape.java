package p;

abstract class Shape {}

class MakesShape {
  Object shape() {
    return new Shape();
  }
}
