package com.example.sound;

// String builders, whose JDK fields (the array's capacity) differ with the
// way they grew: compared by their text, alone or as fields of an object.
public class Buffers {
  private final StringBuilder text = new StringBuilder(2);
  private int count;

  public Buffers(final int count) {
    this.count = count;
  }

  public static StringBuilder make(final int n) {
    StringBuilder b = new StringBuilder();
    if (n > 3) {
      b.append("ab");
    }
    return b;
  }

  public int count() {
    return count;
  }
}
