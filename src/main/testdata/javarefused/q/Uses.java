package q;

import p.Broken;

public class Uses {
  public static int three(int x) {
    return Broken.two(x) + 1;
  }
}
