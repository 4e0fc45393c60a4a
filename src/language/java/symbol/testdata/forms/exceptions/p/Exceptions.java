package p;

class Exceptions {
  int divide(int a, int b) {
    try {
      return a / b;
    } catch (ArithmeticException e) {
      return 0;
    }
  }

  int cleanup(int a) {
    int r = 0;
    try {
      r = a;
    } finally {
      r = r + 1;
    }
    return r;
  }

  String multi(RuntimeException x) {
    try {
      throw x;
    } catch (final ArithmeticException | NullPointerException e) {
      return e.getMessage();
    }
  }

  void rethrow(RuntimeException x) {
    throw x;
  }

  int resources(AutoCloseable c) {
    try (AutoCloseable r = c) {
      return 1;
    }
  }
}
