package p;

public class Semicolons {
  public static int same(int x) {
    ;
    int y = x;;
    if (y > 0) {
      return y;
    }
    ;
    return -y;
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
