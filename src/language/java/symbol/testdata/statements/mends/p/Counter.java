package p;

abstract class Counter {
  int value;
  int calls;

  Counter next() {
    calls++;
    return this;
  }

  int bump(int step) {
    next().value += step;
    this.value -= 1;
    return calls;
  }

  int sequential(int a) {
    int b = a + 1, c = b * 2;
    return c;
  }
}
