package p;

public class Plain {
  public int twice(int x) {
    return x > 100 ? x : 2 * x;
  }
}
