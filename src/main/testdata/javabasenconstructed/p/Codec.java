package p;

public abstract class Codec {
  final byte[] table;
  final byte pad;

  protected Codec(byte[] table, byte pad) {
    this.table = table;
    this.pad = pad;
  }

  protected abstract boolean inAlphabet(byte b);

  protected boolean anyInAlphabetOrPad(byte[] bytes) {
    if (bytes != null) {
      for (byte b : bytes) {
        if (b == pad || inAlphabet(b)) {
          return true;
        }
      }
    }
    return false;
  }
}
