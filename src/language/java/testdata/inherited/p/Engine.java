package p;

// Calls of members that a type inherits, and of an enum's own methods.
class Engine {
  // A method RuntimeException inherits from Throwable.
  static int messageLength(int x) {
    RuntimeException e = new RuntimeException(x > 0 ? "positive" : "not positive");
    return e.getMessage().length();
  }

  static int caughtMessage(int x) {
    try {
      if (x < 0) {
        throw new IllegalArgumentException("negative");
      }
      return x;
    } catch (IllegalArgumentException e) {
      return e.getMessage().length();
    }
  }

  // A method of a generic class called through its generic subclass.
  static int boxed(int x) {
    Box<Integer> b = new Box<Integer>();
    b.value = x;
    return b.get() > 5 ? 1 : 0;
  }

  static int weight(int score) {
    return Level.of(score).weight();
  }

  static boolean isUrgent(int score) {
    return Level.of(score) == Level.HIGH;
  }
}
