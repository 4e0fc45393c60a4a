package p;

public class Report {
  public static String hex(int v, byte b, short s, long l) {
    return String.format("v=0x%04X b=%02x s=%x l=%X %3x%%", v, b, s, l, b);
  }

  public static String negative(int v, byte b, short s, long l) {
    if (v < 0 && b < 0 && s < 0 && l < 0) {
      return String.format("%x %X %08x %x", v, b, s, l);
    }
    return String.format("%d", v);
  }

  public static String describe(String name, Integer count, long n, char c, boolean f) {
    return String.format("%s: %d/%d [%c] %s%n", name, count, n, c, f);
  }

  public static int check(int b) {
    if (b < 0 || b > 57) {
      throw new IllegalArgumentException(String.format("Invalid character in "
              + "input: 0x%02x",
          b));
    }
    return b;
  }

  public static String padded(String s) {
    return String.format("%-8s|", s);
  }

  public static int twice(int x) {
    return x * 2;
  }
}
