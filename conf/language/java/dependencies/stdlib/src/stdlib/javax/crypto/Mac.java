package javax.crypto;

import java.nio.ByteBuffer;
import java.security.InvalidKeyException;
import java.security.Key;
import java.security.NoSuchAlgorithmException;
import javax.crypto.spec.SecretKeySpec;

// A keyed digest (HMAC) of the JDK's own provider, known by the algorithm
// name it was asked for (getAlgorithm answers that name as given). It holds
// the key's bytes once initialized (null before) and the bytes fed since it
// was initialized, reset or finished; finishing hands both to
// Quillmark.hmac, which the engine computes for the bytes the path fixes.
// The provider interface, clone and the members that name a provider or
// algorithm parameters are left out.
public class Mac {
  private final String algorithm;

  // The key's bytes; null while the Mac is not initialized.
  private byte[] key;

  // The bytes fed since the Mac was initialized, reset or finished, in
  // order; null while none were.
  private byte[] fed;

  protected Mac(String algorithm) {
    this.algorithm = algorithm;
  }

  // The digest algorithm of an HMAC name, numbered as Quillmark.digest
  // numbers them, or -1: the names the provider knows as written and in
  // lower case. The provider compares names ignoring case and also knows
  // object identifiers and the PBE and SSL MACs, which are not modelled: a
  // name outside the lists that could be one of those ends the path.
  private static int group(String name) {
    string n = name.value;
    if (Quillmark.textIn(n, "HmacMD5|hmacmd5")) {
      return 1;
    }
    if (Quillmark.textIn(n, "HmacSHA1|hmacsha1")) {
      return 2;
    }
    if (Quillmark.textIn(n, "HmacSHA224|hmacsha224")) {
      return 3;
    }
    if (Quillmark.textIn(n, "HmacSHA256|hmacsha256")) {
      return 4;
    }
    if (Quillmark.textIn(n, "HmacSHA384|hmacsha384")) {
      return 5;
    }
    if (Quillmark.textIn(n, "HmacSHA512|hmacsha512")) {
      return 6;
    }
    if (Quillmark.textIn(n, "HmacSHA512/224|hmacsha512/224")) {
      return 7;
    }
    if (Quillmark.textIn(n, "HmacSHA512/256|hmacsha512/256")) {
      return 8;
    }
    if (Quillmark.textIn(n, "HmacSHA3-224|hmacsha3-224")) {
      return 9;
    }
    if (Quillmark.textIn(n, "HmacSHA3-256|hmacsha3-256")) {
      return 10;
    }
    if (Quillmark.textIn(n, "HmacSHA3-384|hmacsha3-384")) {
      return 11;
    }
    if (Quillmark.textIn(n, "HmacSHA3-512|hmacsha3-512")) {
      return 12;
    }
    return -1;
  }

  // Every name the provider knows for a MAC, alias or identifier, in any
  // letter case, has one of these lengths (7-15, 17-19, 22, 23, 27); one bit
  // per length, so that a name the test chooses mostly settles in one test.
  private static boolean knownLength(int n) {
    return n < 32 && ((0x8CEFF80 >>> n) & 1) != 0;
  }

  public static final Mac getInstance(String algorithm) throws NoSuchAlgorithmException {
    if (algorithm == null) {
      throw new NullPointerException("null algorithm name");
    }
    if (!knownLength(algorithm.length())) {
      throw new NoSuchAlgorithmException("Algorithm " + algorithm + " not available");
    }
    if (group(algorithm) < 0) {
      Quillmark.unsupported();
    }
    return new Mac(algorithm);
  }

  // The algorithm of this Mac's name; a Mac the test makes holds a name of
  // the lists.
  private int kind() {
    if (algorithm == null) {
      Quillmark.unsupported();
    }
    int k = group(algorithm);
    if (k < 0) {
      Quillmark.unsupported();
    }
    return k;
  }

  public final String getAlgorithm() {
    kind();
    return algorithm;
  }

  public final int getMacLength() {
    int k = kind();
    if (k == 1) {
      return 16;
    }
    if (k == 2) {
      return 20;
    }
    // SHA-224, SHA-512/224, SHA3-224
    if (k == 3 || k == 7 || k == 9) {
      return 28;
    }
    // SHA-256, SHA-512/256, SHA3-256
    if (k == 4 || k == 8 || k == 10) {
      return 32;
    }
    if (k == 5 || k == 11) {
      return 48;
    }
    return 64;
  }

  // A key of the JDK's own class is read as it is: code that passes a
  // SecretKeySpec calls this overload of the model's. Any other key (one the
  // code under test defines, or a SecretKeySpec held as a Key) is not
  // modelled. The provider's message for no key names the key as "(null)".
  public final void init(Key key) throws InvalidKeyException {
    if (key == null) {
      throw new InvalidKeyException("No installed provider supports this key: (null)");
    }
    Quillmark.unsupported();
  }

  public final void init(SecretKeySpec key) throws InvalidKeyException {
    if (key == null) {
      throw new InvalidKeyException("No installed provider supports this key: (null)");
    }
    kind();
    byte[] secret = key.heldBytes();
    if (secret.length == 0) {
      Quillmark.unsupported();
    }
    this.key = secret;
    if (fed != null) {
      fed = null;
    }
  }

  // An empty key (a SecretKeySpec of no bytes of a longer array) is valid
  // but not modelled: the tests make a MAC's key from its bytes alone.
  private void checkInitialized() {
    if (key == null) {
      throw new IllegalStateException("MAC not initialized");
    }
    if (key.length == 0) {
      Quillmark.unsupported();
    }
  }

  // Appends len bytes of input from offset to what was fed; the range is
  // checked by the caller.
  private void feed(byte[] input, int offset, int len) {
    int held = 0;
    if (fed != null) {
      held = fed.length;
    }
    byte[] grown = new byte[held + len];
    for (int i = 0; i < held; i++) {
      grown[i] = fed[i];
    }
    for (int i = 0; i < len; i++) {
      grown[held + i] = input[offset + i];
    }
    fed = grown;
  }

  public final void update(byte input) {
    checkInitialized();
    byte[] one = new byte[1];
    one[0] = input;
    feed(one, 0, 1);
  }

  // A null array is no input (the JDK ignores it).
  public final void update(byte[] input) {
    checkInitialized();
    if (input != null) {
      feed(input, 0, input.length);
    }
  }

  public final void update(byte[] input, int offset, int len) {
    checkInitialized();
    if (input != null) {
      if (offset < 0 || len > input.length - offset || len < 0) {
        throw new IllegalArgumentException("Bad arguments");
      }
      feed(input, offset, len);
    }
  }

  // The buffer's remaining bytes; its position moves to its limit.
  public final void update(ByteBuffer input) {
    checkInitialized();
    if (input == null) {
      throw new IllegalArgumentException("Buffer must not be null");
    }
    byte[] rest = new byte[input.remaining()];
    input.get(rest);
    feed(rest, 0, rest.length);
  }

  // The MAC of what was fed; the Mac is then as just initialized with the
  // same key.
  public final byte[] doFinal() {
    checkInitialized();
    // No write where nothing was fed: a MAC held in a field of another
    // object and also under another name cannot be written by the engine.
    if (fed == null) {
      return Quillmark.hmac(kind(), key, new byte[0]);
    }
    byte[] data = fed;
    fed = null;
    return Quillmark.hmac(kind(), key, data);
  }

  // A Mac fed nothing before computes the MAC of input itself, without a
  // copy.
  public final byte[] doFinal(byte[] input) {
    checkInitialized();
    if (fed == null && input != null) {
      return Quillmark.hmac(kind(), key, input);
    }
    update(input);
    return doFinal();
  }

  public final void reset() {
    if (fed != null) {
      fed = null;
    }
  }

  public final Object clone() throws CloneNotSupportedException {
    Quillmark.unsupported();
    return null;
  }

  public String toString() {
    Quillmark.unsupported();
    return null;
  }
}
