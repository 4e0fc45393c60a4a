package com.example.shop;

public interface Pricing {
  int priceOf(String name);
}
