package p;

class Box {
  int v;
  int w = 7;
  int u;

  {
    u = w + 1;
  }

  Box(int v) {
    this.v = v;
  }
}

class Objects {
  int base = 100;

  class Counter {
    int next(int d) {
      return base + d;
    }
  }

  static int boxed(int a) {
    Box b = new Box(a);
    if (b.v > 5) {
      return b.u;
    }
    return b.v;
  }

  static int inner(int d) {
    Objects o = new Objects();
    Counter c = o.new Counter();
    return c.next(d);
  }
}
