package p;

class Engine {
  static int overflow(int x) {
    int y = x + 1;
    if (y < x) {
      return 1;
    }
    return 0;
  }

  static int shifts(int x, int n) {
    if ((x << n) < 0) {
      return 1;
    }
    if ((x >>> n) == 1) {
      return 2;
    }
    return 3;
  }

  static int pick(boolean b, int x) {
    return b ? x * 2 : -x;
  }

  static int loop(int n) {
    int s = 0;
    int i = 0;
    while (i < n && i < 3) {
      s += i + 1;
      i++;
    }
    return s;
  }

  static int twice(int x) {
    return 2 * x;
  }

  static int calls(int x) {
    if (twice(x) > 10) {
      return 1;
    }
    return 0;
  }

  static int sequential(int a) {
    int b = a + 1, c = b * 2;
    if (c > 4) {
      return c;
    }
    return 0;
  }

  static int element(int i) {
    int[] a = new int[3];
    if (i < 0 || i > 1) {
      return -1;
    }
    a[i++] += 10;
    return i * 100 + a[0] + a[1] + a[2];
  }

  int bump(int d) {
    return d + 1;
  }

  // A call with arguments on an object and a store into an array element:
  // the receiver's and the element's checks run as part of the call and the
  // store.
  static int stored(int i) {
    int[] a = new int[2];
    Engine e = new Engine();
    if (i < 0 || i > 1) {
      return -1;
    }
    a[i] = e.bump(i);
    return a[0] + a[1] * 10;
  }
}
