package p;

import java.util.Objects;

// Orders texts by their codes.
public class Order {
  private final Coder coder;

  public Order() {
    this.coder = null;
  }

  public Order(final Coder coder) {
    this.coder = Objects.requireNonNull(coder, "coder");
  }

  public boolean hasCoder() {
    return coder != null;
  }

  public static int check(Order order) {
    Objects.requireNonNull(order, "order");
    return 1;
  }

  public static int twice(int a) {
    return a > 100 ? 200 : 2 * a;
  }
}
