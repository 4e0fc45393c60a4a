package p;

class Shifts {
  int shifts(int i, long l, short s, int n) {
    int a = i << 40;
    long b = l >>> n;
    int c = s >> n;
    return a + (int) b + c;
  }

  int ints(int i, int n, char c) {
    return (i << 40) + (i >> n) + (c >>> 3);
  }
}
