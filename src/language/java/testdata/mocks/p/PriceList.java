package p;

public interface PriceList {
  int priceOf(String item);
}
