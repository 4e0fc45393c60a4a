package p;

abstract class LabelledBreak {
  void labelledBreak(int n) {
    while (n > 0) {
      inner: {
        break inner;
      }
    }
  }
}
