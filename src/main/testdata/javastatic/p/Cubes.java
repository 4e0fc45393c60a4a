package p;

public class Cubes {
  static final int[] CUBES = new int[40];
  static final int SUM;

  static {
    int sum = 0;
    for (int i = 0; i < 40; i++) {
      CUBES[i] = i * i * i;
      sum += i;
    }
    SUM = sum;
  }

  public static int cube(int i) {
    if (i < 0 || i >= CUBES.length) {
      return -1;
    }
    return CUBES[i];
  }

  public static int sum() {
    return SUM;
  }

  public static int min(int a, int b) {
    if (a < b) {
      return a;
    }
    return b;
  }
}
