package com.example.orders;

public interface PriceList {
  int priceOf(String item);
}
