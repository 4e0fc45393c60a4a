package p;

public class Outer {
  enum Inner { X }

  interface Api {
    enum Nested { Y }
  }
}
