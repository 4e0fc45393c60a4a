package com.example.bank;

/** A withdrawal larger than the balance and the overdraft allow. */
public class InsufficientFundsException extends RuntimeException {
  public InsufficientFundsException(String message) {
    super(message);
  }
}
