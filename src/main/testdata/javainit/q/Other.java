package q;

import q.Odd.Inner;

public class Other {
  public static int read(final Inner i) {
    return i.value;
  }
}
