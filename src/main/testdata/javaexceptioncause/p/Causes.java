package p;

// An exception that carries the index error it was made from as its cause.
public class Causes {
  public static class Fault extends Exception {
    public Fault(String message, Throwable cause) {
      super(message, cause);
    }
  }

  // A byte read past the end is reported with the index error as its cause.
  public static int digit(byte[] bytes, int i) throws Fault {
    try {
      int d = bytes[i] - '0';
      if (d < 0 || d > 9) {
        return -1;
      }
      return d;
    } catch (ArrayIndexOutOfBoundsException e) {
      throw new Fault("no digit at " + i, e);
    }
  }

  public static int twice(int x) {
    if (x > 3) {
      return 2 * x;
    }
    return x;
  }
}
