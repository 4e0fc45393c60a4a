package p;

abstract class Ops {
  abstract void f();

  int compound(int a, int b) {
    a += b;
    a %= b;
    a -= 1;
    a *= 2;
    a /= b;
    a &= 7;
    a |= 8;
    a ^= b;
    return a;
  }

  int increments(int x) {
    x++;
    ++x;
    x--;
    --x;
    return x;
  }

  int minimum() {
    return -2147483648;
  }

  boolean logic(boolean p, boolean q, int x) {
    return !p && (q || x != 0) && ~x < 0;
  }

  int conditional(boolean b, int x) {
    return b ? x : -x;
  }

  int loops(int n) {
    int s = 0;
    while (n > 0) {
      s += n;
      n--;
      if (s > 100) break;
      if (s == 3) continue;
    }
    do {
      s--;
    } while (s > 50);
    ;
    return s;
  }

  void checks(int x, Object message) {
    assert x > 0;
    assert x > 1 : message;
  }

  int sequential() {
    int a = 1, b = a + 1;
    return b;
  }

  boolean strings(Object o) {
    return "abc" instanceof Object && o instanceof String;
  }
}
