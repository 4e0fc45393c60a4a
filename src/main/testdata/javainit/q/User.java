package q;

import q.Registry.Group;

public class User {
  public static int size(final Group g) {
    return g == null ? 0 : g.count;
  }

  public static int clamp(final int x) {
    return x < 0 ? 0 : x;
  }
}
