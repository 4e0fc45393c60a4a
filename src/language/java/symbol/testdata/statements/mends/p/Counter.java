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

  int afterReturn(int x) {
    if (x > 0) {
      return x;;
    }
    return -x;;
  }

  int element(int[] a, int i) {
    a[i++] += 10;
    return i;
  }

  int initializers() {
    int[] xs = {1, 2};
    String[] ss = {"a"};
    Object o;
    return xs[1] + ss.length;
  }

  int sequential(int a) {
    int b = a + 1, c = b * 2;
    return c;
  }
}
