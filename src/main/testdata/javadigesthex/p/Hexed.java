package p;

import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;

public class Hexed {
  private static final char[] DIGITS = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

  // Two characters a byte, into an array as long as the bytes shifted left
  // once: a text of 32 characters for a digest of 16 bytes.
  public static String hex(byte[] d) {
    char[] out = new char[d.length << 1];
    for (int i = 0, j = 0; i < d.length; i++) {
      out[j++] = DIGITS[(0xF0 & d[i]) >>> 4];
      out[j++] = DIGITS[0x0F & d[i]];
    }
    return new String(out);
  }

  public static String md5Hex(byte[] data) throws NoSuchAlgorithmException {
    return hex(MessageDigest.getInstance("MD5").digest(data));
  }

  // A text of 40 characters made from an array of fixed length.
  public static String padded(int x) {
    char[] c = new char[40];
    java.util.Arrays.fill(c, '.');
    if (x > 0) {
      c[0] = '+';
    }
    return new String(c);
  }

  public static int sign(int x) {
    if (x > 0) {
      return 1;
    }
    return x < 0 ? -1 : 0;
  }
}
