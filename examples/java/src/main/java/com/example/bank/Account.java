package com.example.bank;

/** An account that checks withdrawals against its kind and records them in a ledger. */
public class Account {
  private int balance;
  private final Kind kind;

  public Account(int balance, Kind kind) {
    this.balance = balance;
    this.kind = kind;
  }

  public int getBalance() {
    return balance;
  }

  /** How far below zero an account of the kind may go. */
  public static int overdraftLimit(Kind kind) {
    switch (kind) {
      case CHECKING:
        return 100;
      case BUSINESS:
        return 1000;
      default:
        return 0;
    }
  }

  public int withdraw(int amount, Ledger ledger) {
    if (amount <= 0) {
      throw new IllegalArgumentException("amount must be positive");
    }
    int limit = kind == Kind.CHECKING ? 100 : 0;
    if (amount > balance + limit) {
      throw new InsufficientFundsException("not enough money");
    }
    if (!ledger.record("main", -amount)) {
      return balance;
    }
    balance -= amount + ledger.fee("main");
    return balance;
  }
}
