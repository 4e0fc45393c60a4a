package p;

// Text wrapped by code the class inherits from an abstract class.

abstract class Base {
  protected final int shift;

  Base(int shift) {
    this.shift = shift;
  }

  protected String wrap(String text) {
    if (text == null) {
      return null;
    }
    return "[" + inner(text) + "]";
  }

  protected abstract String inner(String text);
}
