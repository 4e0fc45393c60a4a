package java.lang;

public final class Math {
  private Math() {
  }

  public static int abs(int a) {
    return (a < 0) ? -a : a;
  }

  public static long abs(long a) {
    return (a < 0) ? -a : a;
  }

  public static float abs(float a) {
    return (a <= 0.0F) ? 0.0F - a : a;
  }

  public static double abs(double a) {
    return (a <= 0.0D) ? 0.0D - a : a;
  }

  public static int max(int a, int b) {
    return (a >= b) ? a : b;
  }

  public static long max(long a, long b) {
    return (a >= b) ? a : b;
  }

  public static int min(int a, int b) {
    return (a <= b) ? a : b;
  }

  public static long min(long a, long b) {
    return (a <= b) ? a : b;
  }

  public static int addExact(int x, int y) {
    long r = (long) x + (long) y;
    if (r > Integer.MAX_VALUE || r < Integer.MIN_VALUE) {
      throw new ArithmeticException("integer overflow");
    }
    return (int) r;
  }

  public static long addExact(long x, long y) {
    if ((y > 0 && x > Long.MAX_VALUE - y) || (y < 0 && x < Long.MIN_VALUE - y)) {
      throw new ArithmeticException("long overflow");
    }
    return x + y;
  }

  public static int subtractExact(int x, int y) {
    long r = (long) x - (long) y;
    if (r > Integer.MAX_VALUE || r < Integer.MIN_VALUE) {
      throw new ArithmeticException("integer overflow");
    }
    return (int) r;
  }

  public static long subtractExact(long x, long y) {
    if ((y < 0 && x > Long.MAX_VALUE + y) || (y > 0 && x < Long.MIN_VALUE + y)) {
      throw new ArithmeticException("long overflow");
    }
    return x - y;
  }

  public static int multiplyExact(int x, int y) {
    long r = (long) x * (long) y;
    if (r > Integer.MAX_VALUE || r < Integer.MIN_VALUE) {
      throw new ArithmeticException("integer overflow");
    }
    return (int) r;
  }

  public static long multiplyExact(long x, long y) {
    boolean overflow = false;
    if (y > 0) {
      overflow = x > Long.MAX_VALUE / y || x < Long.MIN_VALUE / y;
    } else if (y == -1) {
      overflow = x == Long.MIN_VALUE;
    } else if (y < -1) {
      overflow = x < Long.MAX_VALUE / y || x > Long.MIN_VALUE / y;
    }
    if (overflow) {
      throw new ArithmeticException("long overflow");
    }
    return x * y;
  }

  public static int negateExact(int a) {
    if (a == Integer.MIN_VALUE) {
      throw new ArithmeticException("integer overflow");
    }
    return -a;
  }

  public static long negateExact(long a) {
    if (a == Long.MIN_VALUE) {
      throw new ArithmeticException("long overflow");
    }
    return -a;
  }

  public static int toIntExact(long value) {
    if ((int) value != value) {
      throw new ArithmeticException("integer overflow");
    }
    return (int) value;
  }

  public static int floorDiv(int x, int y) {
    int r = x / y;
    if ((x % y != 0) && ((x ^ y) < 0)) {
      r--;
    }
    return r;
  }

  public static long floorDiv(long x, long y) {
    long r = x / y;
    if ((x % y != 0) && ((x ^ y) < 0)) {
      r--;
    }
    return r;
  }

  public static int floorMod(int x, int y) {
    int mod = x % y;
    if ((mod ^ y) < 0 && mod != 0) {
      mod += y;
    }
    return mod;
  }

  public static long floorMod(long x, long y) {
    long mod = x % y;
    if ((mod ^ y) < 0 && mod != 0) {
      mod += y;
    }
    return mod;
  }

  public static double signum(double d) {
    if (d == 0.0D || d != d) {
      return d;
    }
    return d > 0.0D ? 1.0D : -1.0D;
  }

  public static float signum(float f) {
    if (f == 0.0F || f != f) {
      return f;
    }
    return f > 0.0F ? 1.0F : -1.0F;
  }
}
