package javax.crypto.spec;

import javax.crypto.SecretKey;

// A raw secret key: a copy of the bytes it was made from and the algorithm
// name as given. The checks and their messages are the JDK's, in its order.
public class SecretKeySpec implements SecretKey {
  private final byte[] key;
  private final String algorithm;

  public SecretKeySpec(byte[] key, String algorithm) {
    if (key == null || algorithm == null) {
      throw new IllegalArgumentException("Missing argument");
    }
    if (key.length == 0) {
      throw new IllegalArgumentException("Empty key");
    }
    this.key = key.clone();
    this.algorithm = algorithm;
  }

  public SecretKeySpec(byte[] key, int offset, int len, String algorithm) {
    if (key == null || algorithm == null) {
      throw new IllegalArgumentException("Missing argument");
    }
    if (key.length == 0) {
      throw new IllegalArgumentException("Empty key");
    }
    if (offset < 0) {
      throw new ArrayIndexOutOfBoundsException("offset is negative");
    }
    if (len < 0) {
      throw new ArrayIndexOutOfBoundsException("len is negative");
    }
    if (key.length - offset < len) {
      throw new IllegalArgumentException("Invalid offset/length combination");
    }
    // An empty key is valid here but not modelled: a test makes a key
    // spec from its bytes alone, which must not be empty.
    if (len == 0) {
      Quillmark.unsupported();
    }
    byte[] copy = new byte[len];
    for (int i = 0; i < len; i++) {
      copy[i] = key[offset + i];
    }
    this.key = copy;
    this.algorithm = algorithm;
  }

  public String getAlgorithm() {
    return algorithm;
  }

  public String getFormat() {
    return "RAW";
  }

  public byte[] getEncoded() {
    return key.clone();
  }

  // The key's own bytes, for the model's Mac, which only reads them (the
  // JDK's provider copies them; a copy here would split the path on the
  // key's length once more).
  public byte[] heldBytes() {
    return key;
  }

  public int hashCode() {
    Quillmark.unsupported();
    return 0;
  }

  public boolean equals(Object obj) {
    Quillmark.unsupported();
    return false;
  }
}
