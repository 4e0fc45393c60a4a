package p;

class Modifiers {
  static Modifiers() {}
}
