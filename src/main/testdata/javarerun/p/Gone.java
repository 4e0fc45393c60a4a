package p;

public class Gone {
  public static int twice(int x) {
    if (x > 100) {
      return 200;
    }
    return x * 2;
  }
}
