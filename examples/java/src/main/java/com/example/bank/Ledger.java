package com.example.bank;

/** Where accounts record their movements; the tests get a mock of it. */
public interface Ledger {
  boolean record(String account, int amount);

  int fee(String account);
}
