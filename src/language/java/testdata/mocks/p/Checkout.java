package p;

public class Checkout {
  public static PriceList current;

  private PriceList prices;

  public Checkout(PriceList prices) {
    this.prices = prices;
  }

  public static PriceList same(PriceList prices) {
    return prices;
  }

  public static PriceList either(PriceList a, PriceList b, boolean first) {
    return first ? a : b;
  }

  public static void use(PriceList prices) {
    current = prices;
  }
}
