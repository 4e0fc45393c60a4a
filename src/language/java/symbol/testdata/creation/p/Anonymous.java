package p;

abstract class Base {
  int b;

  Base(int u, int v) {
    b = u + v;
  }

  abstract int get();
}

class Anonymous {
  Task two() {
    Task first = new Task() {
      public int run(int a) {
        return a;
      }
    };
    return new Task() {
      public int run(int a) {
        return a + 1;
      }
    };
  }

  Base captured(int p, int q) {
    final int x = 3;
    return new Base(p, q) {
      int get() {
        return b + x;
      }
    };
  }

  Task effectivelyFinal(int y) {
    int x = y;
    return new Task() {
      int z = x;

      public int run(int a) {
        return a + z;
      }
    };
  }

  static Task inStatic() {
    return new Task() {
      public int run(int a) {
        return a * 2;
      }
    };
  }
}
