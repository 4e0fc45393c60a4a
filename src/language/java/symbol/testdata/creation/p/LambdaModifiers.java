package p;

class LambdaModifiers {
  void modifiers() {
    Fn f = (final int a) -> a;
  }
}
