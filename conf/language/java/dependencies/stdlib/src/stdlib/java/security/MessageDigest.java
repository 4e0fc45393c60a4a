package java.security;

// A digest of the JDK's own provider, known by the algorithm name it was
// asked for (getAlgorithm answers that name as given). It keeps the bytes fed
// to it since it was new or last finished; finishing hands them to
// Quillmark.digest, which the engine computes for the bytes the path fixes.
// The abstract provider interface of the JDK, and the members that name the
// JDK's providers and buffers, are left out (the model names only its own
// classes).
public class MessageDigest {
  private final String algorithm;

  // The bytes fed since the digest was new, reset or finished, in order;
  // null while none were (a digest fed nothing, even an empty array, is in
  // progress, as the JDK's text of it tells).
  private byte[] fed;

  protected MessageDigest(String algorithm) {
    this.algorithm = algorithm;
  }

  // The algorithm a name stands for (as kind() numbers them), or -1: the
  // names the provider knows as written in its table and in lower case, one
  // list per algorithm, each list one test of the engine's. The provider
  // compares names ignoring case and also knows object identifiers
  // ("2.16.840.1.101.3.4.2.1", "OID.1.3.14.3.2.26"): a name outside the
  // lists that could be one of those ends the path.
  private static int group(String name) {
    string n = name.value;
    if (Quillmark.textIn(n, "MD2|md2")) {
      return 0;
    }
    if (Quillmark.textIn(n, "MD5|md5")) {
      return 1;
    }
    if (Quillmark.textIn(n, "SHA-1|sha-1|SHA|sha|SHA1|sha1")) {
      return 2;
    }
    if (Quillmark.textIn(n, "SHA-224|sha-224|SHA224|sha224")) {
      return 3;
    }
    if (Quillmark.textIn(n, "SHA-256|sha-256|SHA256|sha256")) {
      return 4;
    }
    if (Quillmark.textIn(n, "SHA-384|sha-384|SHA384|sha384")) {
      return 5;
    }
    if (Quillmark.textIn(n, "SHA-512|sha-512|SHA512|sha512")) {
      return 6;
    }
    if (Quillmark.textIn(n, "SHA-512/224|sha-512/224|SHA512/224|sha512/224")) {
      return 7;
    }
    if (Quillmark.textIn(n, "SHA-512/256|sha-512/256|SHA512/256|sha512/256")) {
      return 8;
    }
    if (Quillmark.textIn(n, "SHA3-224|sha3-224")) {
      return 9;
    }
    if (Quillmark.textIn(n, "SHA3-256|sha3-256")) {
      return 10;
    }
    if (Quillmark.textIn(n, "SHA3-384|sha3-384")) {
      return 11;
    }
    if (Quillmark.textIn(n, "SHA3-512|sha3-512")) {
      return 12;
    }
    if (Quillmark.textIn(n, "SHAKE128-256|shake128-256|SHAKE128|shake128")) {
      return 13;
    }
    if (Quillmark.textIn(n, "SHAKE256-512|shake256-512|SHAKE256|shake256")) {
      return 14;
    }
    return -1;
  }

  // Every spelling of a known name in other letter cases has one of these
  // lengths (upper-casing keeps the length of these names: no letter whose
  // upper case is longer, such as a ligature, yields any of them).
  // One bit per length (3-8, 10-13, 17, 22, 23, 26, 27): a single test
  // where comparisons one by one would each split the path.
  private static boolean knownLength(int n) {
    return n < 32 && ((0xCC23DF8 >>> n) & 1) != 0;
  }

  public static MessageDigest getInstance(String algorithm) throws NoSuchAlgorithmException {
    if (algorithm == null) {
      throw new NullPointerException("null algorithm name");
    }
    // The length first: it settles most names the test chooses without a
    // search of the tables.
    if (!knownLength(algorithm.length())) {
      throw new NoSuchAlgorithmException(algorithm + " MessageDigest not available");
    }
    if (group(algorithm) < 0) {
      Quillmark.unsupported();
    }
    return new MessageDigest(algorithm);
  }

  // The algorithm of this digest's name; a digest the test makes holds a
  // name of the lists.
  private int known() {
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
    known();
    return algorithm;
  }

  public final int getDigestLength() {
    int k = kind();
    if (k < 2) {
      return 16;
    }
    if (k == 2) {
      return 20;
    }
    // SHA-224, SHA-512/224, SHA3-224
    if (k == 3 || k == 7 || k == 9) {
      return 28;
    }
    // SHA-256, SHA-512/256, SHA3-256, SHAKE128-256
    if (k == 4 || k == 8 || k == 10 || k == 13) {
      return 32;
    }
    if (k == 5 || k == 11) {
      return 48;
    }
    // SHA-512, SHA3-512, SHAKE256-512
    return 64;
  }

  // The algorithm, in the order of the lists (MD2 is 0, SHAKE256-512 is
  // 14): the number Quillmark.digest knows it by.
  private int kind() {
    return known();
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

  public void update(byte input) {
    byte[] one = new byte[1];
    one[0] = input;
    feed(one, 0, 1);
  }

  // The JDK's checks and messages: its own two, then the provider's range
  // check, which passes any range of no bytes.
  public void update(byte[] input, int offset, int len) {
    if (input == null) {
      throw new IllegalArgumentException("No input buffer given");
    }
    if (input.length - offset < len) {
      throw new IllegalArgumentException("Input buffer too short");
    }
    if (len != 0 && (offset < 0 || len < 0 || offset > input.length - len)) {
      throw new ArrayIndexOutOfBoundsException();
    }
    feed(input, offset, len);
  }

  public void update(byte[] input) {
    feed(input, 0, input.length);
  }

  public byte[] digest() {
    int algorithm = kind();
    byte[] data = fed;
    if (data == null) {
      data = new byte[0];
    }
    fed = null;
    return Quillmark.digest(algorithm, data);
  }

  // A digest fed nothing before hashes input itself, without a copy.
  public byte[] digest(byte[] input) {
    if (fed == null) {
      int length = input.length;
      return Quillmark.digest(kind(), input);
    }
    update(input);
    return digest();
  }

  public void reset() {
    fed = null;
  }

  public String toString() {
    Quillmark.unsupported();
    return null;
  }

  public Object clone() throws CloneNotSupportedException {
    Quillmark.unsupported();
    return null;
  }

  public static boolean isEqual(byte[] digesta, byte[] digestb) {
    // The JDK answers true for one array given twice first; its contents
    // agree with themselves, so the comparison answers the same.
    if (digesta == null || digestb == null) {
      return digesta == null && digestb == null;
    }
    if (digesta.length != digestb.length) {
      return false;
    }
    int result = 0;
    for (int i = 0; i < digesta.length; i++) {
      result |= digesta[i] ^ digestb[i];
    }
    return result == 0;
  }
}
