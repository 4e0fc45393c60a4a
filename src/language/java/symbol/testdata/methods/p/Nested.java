package p;

class Nested {
  static class N {
    static void s() {}
  }
}
