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

  // Objects read through their superclass: its method, its field, and a
  // parameter of the superclass's type.
  static int viaBase(int x) {
    Shape b = new Square(x);
    return b.get();
  }

  static int fieldViaBase(int x) {
    Shape b;
    if (x > 10) {
      b = new Cube(x);
    } else {
      b = new Square(x);
    }
    return b.v < 0 ? 0 : b.v;
  }

  static int sideOf(int x) {
    Square s = new Cube(x);
    return measure(s) + s.side;
  }

  private static int measure(Shape s) {
    return s.get() > 3 ? s.v : 0;
  }

  // A multi-catch whose variable calls a method of Throwable.
  static int guarded(int a, int b, String s) {
    try {
      int q = a / b;
      return s.length() > q ? 1 : 0;
    } catch (ArithmeticException | NullPointerException e) {
      return e.getMessage() == null ? -1 : e.getMessage().length();
    }
  }

  // A write through the superclass to an object of a subclass and a cast back
  // down after such a write (writes bind the superclass's members), and an
  // overriding method called through the superclass on an object made here
  // (the override runs).
  static int writeViaBase(int x) {
    Square s = new Square(x);
    Shape b = s;
    b.v = 7;
    return s.side + s.v;
  }

  static int setViaBase(int x) {
    Shape b = new Square(x);
    b.v = x + 1;
    return b.get() > 3 ? ((Square) b).side : -1;
  }

  static int overridden(int x) {
    Shape b = new Circle(x);
    return b.get();
  }

  // Writes into the inherited parts of objects made here while objects of
  // two subclasses exist, and a condition tested twice: every answer follows
  // from what the path already knows.
  static int partWrites(int x) {
    Square s = new Square(1);
    Circle c = new Circle(2);
    s.v = x;
    c.v = 5;
    int r = 0;
    if (x > 3) {
      r = 1;
    }
    if (x > 3) {
      r = r + 2;
    }
    return r;
  }

  // A write to an object of the class itself while a subclass object exists.
  static int writeExact(int x) {
    Square s = new Square(1);
    Shape b = new Shape(x);
    b.v = x > 0 ? x : 5;
    return b.get() + s.side;
  }
}
