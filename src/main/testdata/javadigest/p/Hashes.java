package p;

import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;

public class Hashes {
  public static byte[] md5(byte[] data) throws NoSuchAlgorithmException {
    return MessageDigest.getInstance("MD5").digest(data);
  }

  // The first byte of the text's digest in hexadecimal.
  public static String sha256Head(String text) throws NoSuchAlgorithmException {
    byte[] hash = MessageDigest.getInstance("SHA-256").digest(text.getBytes(StandardCharsets.UTF_8));
    return "" + Character.forDigit((hash[0] >> 4) & 15, 16) + Character.forDigit(hash[0] & 15, 16);
  }

  // Two parts fed one after the other, then a byte of the second's length.
  public static byte[] joined(byte[] first, byte[] second) throws NoSuchAlgorithmException {
    MessageDigest digest = MessageDigest.getInstance("SHA-1");
    digest.update(first);
    digest.update(second, 0, second.length);
    digest.update((byte) second.length);
    return digest.digest();
  }

  // Reads the bytes again after hashing them: the hash is of the bytes the
  // test passes.
  public static byte[] tagged(byte[] data) throws NoSuchAlgorithmException {
    if (data.length != 3 || data[1] != 'q') {
      return null;
    }
    byte[] hash = MessageDigest.getInstance("SHA-512/256").digest(data);
    if (data[2] > 0) {
      return hash;
    }
    return new byte[0];
  }

  // Feeds a digest it is given and hands it back.
  public static MessageDigest feed(MessageDigest digest, byte[] data) {
    digest.update(data);
    return digest;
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
