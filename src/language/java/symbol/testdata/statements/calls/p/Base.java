package p;

class Base {
  int m() {
    return 1;
  }

  Sub asSub() {
    return (Sub) this;
  }

  static int twice(int x) {
    return 2 * x;
  }
}
