package p;

// Unrelated to the table: keeps its tests.
public class Plain {
  public static int twice(int x) {
    if (x > 100) {
      return 200;
    }
    return 2 * x;
  }
}
