package p;

public class Switches {
  public enum Size { SMALL, MEDIUM, LARGE }

  public static int code(int a) {
    return switch (a) {
      case 1 -> 10;
      case 2, 3 -> 20;
      default -> 0;
    };
  }

  public static int blocks(int a) {
    int r = switch (a) {
      case 1 -> {
        if (a > 0) {
          yield 100 + a;
        }
        yield -1;
      }
      case 2, 3 -> {
        yield 2 * a;
      }
      default -> 7;
    };
    return r + 1;
  }

  public static int groups(int a) {
    return switch (a) {
      case 1:
      case 2:
        yield 5;
      default:
        yield a;
    };
  }

  public static long assigned(int a) {
    long v = 5;
    v = switch (a) {
      case 4 -> 40;
      default -> throw new IllegalArgumentException("no code");
    };
    return v;
  }

  public static int weight(Size s) {
    final int w = switch (s) {
      case SMALL -> 1;
      case MEDIUM -> 2;
      case LARGE -> 3;
    };
    return w;
  }

  public static int arrows(int a) {
    int r = 0;
    switch (a) {
      case 1 -> r += 1;
      case 2 -> r += 2;
      default -> r += 4;
    }
    return r;
  }

  public static int looped(int a) {
    return switch (a) {
      case 1 -> {
        for (int i = 0; i < 3; i++) {
          if (i == a) {
            yield i;
          }
        }
        yield 0;
      }
      default -> 9;
    };
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
