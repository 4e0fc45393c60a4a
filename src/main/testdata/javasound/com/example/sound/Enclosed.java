package com.example.sound;

// An inner class whose constructor reads its enclosing instance: the
// instance the test creates it on must hold what the path read, not what
// the field initializer gives.
public class Enclosed {
  private int limit = 4;

  public int getLimit() {
    return limit;
  }

  public void setLimit(final int limit) {
    this.limit = limit;
  }

  public class Part {
    private final int size;

    public Part(final int extra) {
      if (getLimit() > 10) {
        this.size = extra;
      } else {
        this.size = getLimit() + extra;
      }
    }

    public int size() {
      return size;
    }
  }
}
