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

  public static PriceList checked(PriceList prices, String item) {
    if (prices.priceOf(item) < 0) {
      throw new IllegalArgumentException("unknown item");
    }
    return prices;
  }

  public static int priceOrZero(PriceList prices, String item) {
    if (prices == null) {
      return 0;
    }
    return prices.priceOf(item);
  }

  public static void use(PriceList prices) {
    current = prices;
  }
}
