package p;

class Mixed {
  void mixed() {
    Fn f = (int a, b) -> a;
  }
}
