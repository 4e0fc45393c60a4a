package a;

import java.util.List;

public class A {
  static class Inner {
    class Deep {
    }
  }

  interface Shape {
  }
}
