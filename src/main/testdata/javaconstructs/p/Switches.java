package p;

public class Switches {
  public static int code(int a) {
    return switch (a) {
      case 1 -> 10;
      case 2 -> 20;
      default -> 0;
    };
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
