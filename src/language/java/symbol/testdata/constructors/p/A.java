package p;

public class A {
  public A() {}

  protected A(int x) throws IllegalArgumentException {}

  private A(long y, String s) {}

  class Inner {
    Inner(int a) {}
  }

  static class Nested {
    Nested() {}
  }
}
