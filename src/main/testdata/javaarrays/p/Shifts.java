package p;

public class Shifts {
  public static int step(int x) {
    return x > 0 ? x + 1 : x - 1;
  }

  public static int narrowed(byte b, int n) {
    b >>>= n;
    if (b < 0 && n > 0) {
      return -1;
    }
    return b;
  }

  public static int letter(char c, int n) {
    c >>= n;
    if (c == 'a') {
      return 1;
    }
    return 0;
  }

  public static int wide(long l, int n) {
    l <<= n;
    if (l == 0x100000000L) {
      return 1;
    }
    return 0;
  }

  public static int masked(int i, long n) {
    i >>= n;
    if (n > 31 && i == 3) {
      return 1;
    }
    return 0;
  }

  public static int cell(short[] s, int k) {
    s[k] >>>= 2;
    if (s[k] < 0) {
      return -1;
    }
    return s[k];
  }
}
