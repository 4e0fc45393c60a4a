package java.security;

import java.util.Random;

// A strong source of random numbers: as Random, every draw ends its path.
// Sources of a named algorithm are not modelled.
public class SecureRandom extends Random {
  public SecureRandom() {
  }

  public SecureRandom(byte[] seed) {
  }

  public static SecureRandom getInstance(String algorithm) throws NoSuchAlgorithmException {
    Quillmark.unsupported();
    return null;
  }

  public static SecureRandom getInstanceStrong() throws NoSuchAlgorithmException {
    Quillmark.unsupported();
    return null;
  }

  public void nextBytes(byte[] bytes) {
    Quillmark.unsupported();
  }

  public byte[] generateSeed(int numBytes) {
    Quillmark.unsupported();
    return null;
  }
}
