package p;

class Outer {
  class Inner {
    int a;

    Inner(int a) {
      this.a = a;
    }

    Inner again() {
      return new Inner(a + 1);
    }
  }

  Inner make(int a) {
    return new Inner(a);
  }

  static Inner qualified(Outer outer, int a) {
    return outer.new Inner(a);
  }
}
