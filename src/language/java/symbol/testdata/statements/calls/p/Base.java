package p;

class Base {
  int m() {
    return 1;
  }

  static int twice(int x) {
    return 2 * x;
  }
}
