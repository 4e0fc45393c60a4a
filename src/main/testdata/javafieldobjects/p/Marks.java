package p;

import java.util.BitSet;

// A constructor that sets bits of the set its field holds: the test's
// expected object holds the same bits.
public class Marks {
  private final BitSet bits = new BitSet();
  private int count;

  public Marks(int b) {
    if (b < 0 || b > 300) {
      b = 7;
    }
    bits.set(b);
    bits.set(1);
    count = bits.get(b) ? 2 : 0;
  }
}
