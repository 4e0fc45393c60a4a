package p;

class Basics {
  int sign(int x) {
    if (x > 0) {
      return 1;
    } else if (x < 0) {
      return -1;
    }
    return 0;
  }

  int locals(int n) {
    int a = 1, b = a;
    long big = -9223372036854775808L;
    int min = -2147483648;
    a += n;
    b %= 3;
    n++;
    --n;
    return a + b + (int) big + min;
  }

  void empty() {}

  int twice(int x) {
    return helper(x) + helper(x);
  }

  int helper(int x) {
    return x * 2;
  }
}
