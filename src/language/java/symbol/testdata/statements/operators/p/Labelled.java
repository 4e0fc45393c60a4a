package p;

abstract class Labelled {
  void labelled(int n) {
    outer:
    while (n > 0) {
      break outer;
    }
  }
}
