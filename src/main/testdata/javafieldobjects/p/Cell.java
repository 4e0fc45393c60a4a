package p;

class Cell {
  int x;

  void relay(int d) {
    store(d);
  }

  void store(int d) {
    x = d;
  }
}
