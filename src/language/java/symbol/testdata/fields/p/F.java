package p;

class F {
  {
    a();
  }

  int x = 5;

  {
    b();
  }

  static int y = 3;
  final int z = 7;
  int m = make();
  int c = 1, d = 2;

  static {
    s();
  }

  static class Node {}

  int Node;

  void a() {}

  void b() {}

  int make() {
    return 1;
  }

  static void s() {}
}
