package p;

class ClassLiterals {
  static boolean sameClass() {
    return String.class == String.class;
  }
}
