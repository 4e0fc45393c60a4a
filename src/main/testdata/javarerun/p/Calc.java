package p;

public class Calc {
  public static int max(int a, int b) {
    if (a > b) {
      return a;
    }
    return b;
  }

  public static int abs(int x) {
    if (x < 0) {
      return -x;
    }
    return x;
  }
}
