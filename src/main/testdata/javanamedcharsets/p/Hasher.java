package p;

import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;

// An object holding a digest: its test compares the digest by its text, as
// the JDK keeps a digest's inner state closed to reflection.
public class Hasher {
  private final MessageDigest digest;
  private final int rounds;

  public Hasher(String algorithm, int rounds) throws NoSuchAlgorithmException {
    if (rounds < 1) {
      throw new IllegalArgumentException("rounds");
    }
    this.digest = MessageDigest.getInstance(algorithm);
    this.rounds = rounds;
  }
}
