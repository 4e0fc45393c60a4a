package p;

class LambdaTwoMethods {
  void twoMethods() {
    Two t = () -> 1;
  }
}
