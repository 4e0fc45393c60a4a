package p;

class Base {
  static class Member {}
}

class Sub extends Base {}

interface Comparable<X> {}

interface Greeter {
  String greet(String name);
  default void hello() {}
  static void util() {}
}
