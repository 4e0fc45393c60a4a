package p;

class Unrelated {
  class Inner {
    Object other() {
      return Base.this;
    }
  }
}
