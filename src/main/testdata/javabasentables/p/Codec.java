package p;

import java.util.Arrays;

// A codec made by a builder whose parent class keeps a table of 40 entries:
// the constructor searches the table for the pad and compares it with the
// default one.
public class Codec {
  static final byte[] TABLE = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R',
      'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n'};
  static final byte PAD = '=';

  abstract static class AbstractBuilder<T, B extends AbstractBuilder<T, B>> {
    private byte[] table;
    private byte pad = PAD;

    AbstractBuilder(byte[] table) {
      this.table = table;
    }

    @SuppressWarnings("unchecked")
    B asThis() {
      return (B) this;
    }

    byte[] getTable() {
      return table;
    }

    byte getPad() {
      return pad;
    }

    public B setPad(byte pad) {
      this.pad = pad;
      return asThis();
    }
  }

  public static class Builder extends AbstractBuilder<Codec, Builder> {
    public Builder() {
      super(TABLE);
    }
  }

  private final boolean standard;
  private final byte pad;

  private Codec(AbstractBuilder<?, ?> builder) {
    byte[] table = builder.getTable();
    if (contains(table, builder.getPad())) {
      throw new IllegalArgumentException("the table holds the pad");
    }
    this.pad = builder.getPad();
    this.standard = Arrays.equals(table, TABLE);
  }

  public Codec() {
    this(new Builder());
  }

  public Codec(byte pad) {
    this(new Builder().setPad(pad));
  }

  private static boolean contains(byte[] bytes, byte value) {
    for (byte b : bytes) {
      if (b == value) {
        return true;
      }
    }
    return false;
  }

  public boolean isStandard() {
    return standard;
  }

  public byte getPad() {
    return pad;
  }

  public static int clamp(int value, int low, int high) {
    if (value < low) {
      return low;
    }
    if (value > high) {
      return high;
    }
    return value;
  }
}
