package p;

public class Compare {
  public static int order(String a) {
    int c = a.compareTo("m");
    if (c < 0) {
      return -1;
    }
    return c == 0 ? 0 : 1;
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
