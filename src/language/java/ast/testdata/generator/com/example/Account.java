package com.example;

public class Account {
    public long balance;

    public long deposit(int amount, long fee, byte flags, short code, char letter, boolean open, double rate,
            float share, String note, Color color, Integer bonus, int[] history) {
        balance += amount - fee;
        return balance;
    }

    public class Entry {
        public int amount;
    }
}
