package p;

public class Inferred {
  public static int twice(int a) {
    var b = a * 2;
    var words = new String[] {"x", "y"};
    if (b > 10) {
      return b + words.length;
    }
    return b;
  }

  public static int textLength(int n) {
    var s = "text";
    if (n > 2) {
      return s.length() + n;
    }
    return s.length();
  }

  public static int sum(int[] xs) {
    var total = 0;
    for (var x : xs) {
      if (x > 0) {
        total += x;
      }
    }
    return total;
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
