package p;

// A generic class whose methods a generic subclass inherits.
class Base<T> {
  T value;

  T get() {
    return value;
  }
}

class Box<T> extends Base<T> {}
