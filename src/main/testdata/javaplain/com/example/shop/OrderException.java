package com.example.shop;

public class OrderException extends Exception {
  public OrderException(String message) {
    super(message);
  }
}
