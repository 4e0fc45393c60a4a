package com.example.bank;

/** The kinds of accounts. */
public enum Kind {
  SAVINGS,
  CHECKING,
  BUSINESS
}
