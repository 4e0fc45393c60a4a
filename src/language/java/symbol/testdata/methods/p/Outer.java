package p;

class Outer {
  class InnerStatic {
    static void s() {}
  }
}
