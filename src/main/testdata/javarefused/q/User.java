package q;

import p.Digits;

public class User {
  public static int twice(int x) {
    if (x > Digits.BASE) {
      return Digits.step(x) * 2;
    }
    return x;
  }
}
