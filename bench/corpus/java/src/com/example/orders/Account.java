package com.example.orders;

public class Account {
  private int balance;
  private int withdrawals;

  public Account(int balance) {
    this.balance = balance;
  }

  public int getBalance() {
    return balance;
  }

  public void deposit(int amount) {
    if (amount <= 0) {
      throw new IllegalArgumentException("amount must be positive");
    }
    balance += amount;
  }

  public boolean withdraw(int amount) {
    if (amount > balance) {
      return false;
    }
    balance -= amount;
    withdrawals++;
    return true;
  }

  public int fee() {
    if (withdrawals > 3) {
      return 2 * (withdrawals - 3);
    }
    return 0;
  }
}
