package java.util;

// The first 256 bits are held in four words, as the JDK holds them; the bits
// above, which few sets reach, one per element of a boolean array that grows
// to take the highest index set (null while there are none) and is replaced,
// never written, when one of them changes. Words keep the
// common tables of byte values cheap to fill: a set bit is a change of a
// field, not a store into an array. A bit past the end reads false. size()
// (which shows how the JDK grows its words), the range forms and the
// operations between sets are left out. clone() is declared with its own
// class as the result, so that `(BitSet) bits.clone()` needs no cast from
// Object.
public class BitSet {
  private long word0;
  private long word1;
  private long word2;
  private long word3;
  private boolean[] more;

  public BitSet() {
  }

  public BitSet(int nbits) {
    if (nbits < 0) {
      throw new NegativeArraySizeException("nbits < 0: " + nbits);
    }
  }

  // The mask of the bit in its word; Java shifts a long by the low six bits
  // of the count, so the index gives it directly.
  private static long mask(int bitIndex) {
    return 1L << (bitIndex & 63);
  }

  public boolean get(int bitIndex) {
    if (bitIndex < 0) {
      throw new IndexOutOfBoundsException("bitIndex < 0: " + bitIndex);
    }
    if (bitIndex < 64) {
      return (word0 & mask(bitIndex)) != 0;
    }
    if (bitIndex < 128) {
      return (word1 & mask(bitIndex)) != 0;
    }
    if (bitIndex < 192) {
      return (word2 & mask(bitIndex)) != 0;
    }
    if (bitIndex < 256) {
      return (word3 & mask(bitIndex)) != 0;
    }
    return more != null && bitIndex - 256 < more.length && more[bitIndex - 256];
  }

  // Stores a bit above the words, index counted from 256: into a new array,
  // grown to at least twice the old length when the index is past its end.
  // The array held is never written in place, so a clone can share it.
  private void put(int index, boolean value) {
    int old = more == null ? 0 : more.length;
    int length = old;
    if (index >= length) {
      length = 2 * old;
      if (length <= index) {
        length = index + 1;
      }
    }
    boolean[] next = new boolean[length];
    for (int i = 0; i < old; i++) {
      next[i] = more[i];
    }
    next[index] = value;
    more = next;
  }

  public void set(int bitIndex) {
    if (bitIndex < 0) {
      throw new IndexOutOfBoundsException("bitIndex < 0: " + bitIndex);
    }
    if (bitIndex < 64) {
      word0 = word0 | mask(bitIndex);
    } else if (bitIndex < 128) {
      word1 = word1 | mask(bitIndex);
    } else if (bitIndex < 192) {
      word2 = word2 | mask(bitIndex);
    } else if (bitIndex < 256) {
      word3 = word3 | mask(bitIndex);
    } else {
      put(bitIndex - 256, true);
    }
  }

  public void set(int bitIndex, boolean value) {
    if (value) {
      set(bitIndex);
    } else {
      clear(bitIndex);
    }
  }

  public void clear(int bitIndex) {
    if (bitIndex < 0) {
      throw new IndexOutOfBoundsException("bitIndex < 0: " + bitIndex);
    }
    if (bitIndex < 64) {
      word0 = word0 & ~mask(bitIndex);
    } else if (bitIndex < 128) {
      word1 = word1 & ~mask(bitIndex);
    } else if (bitIndex < 192) {
      word2 = word2 & ~mask(bitIndex);
    } else if (bitIndex < 256) {
      word3 = word3 & ~mask(bitIndex);
    } else if (more != null && bitIndex - 256 < more.length) {
      put(bitIndex - 256, false);
    }
  }

  public void clear() {
    word0 = 0;
    word1 = 0;
    word2 = 0;
    word3 = 0;
    more = null;
  }

  public boolean isEmpty() {
    if (word0 != 0 || word1 != 0 || word2 != 0 || word3 != 0) {
      return false;
    }
    if (more != null) {
      for (int i = 0; i < more.length; i++) {
        if (more[i]) {
          return false;
        }
      }
    }
    return true;
  }

  public BitSet clone() {
    BitSet copy = new BitSet();
    copy.word0 = word0;
    copy.word1 = word1;
    copy.word2 = word2;
    copy.word3 = word3;
    copy.more = more;
    return copy;
  }
}
