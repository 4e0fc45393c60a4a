package p;

import java.security.InvalidKeyException;
import java.security.NoSuchAlgorithmException;
import javax.crypto.Mac;
import javax.crypto.spec.SecretKeySpec;

public class Macs {
  public static byte[] sha256(byte[] key, byte[] data) throws NoSuchAlgorithmException, InvalidKeyException {
    Mac mac = Mac.getInstance("HmacSHA256");
    mac.init(new SecretKeySpec(key, "HmacSHA256"));
    return mac.doFinal(data);
  }

  // Fed in parts: a byte, a range and the rest after a reset of nothing.
  public static byte[] parts(byte[] key, byte[] data) throws NoSuchAlgorithmException, InvalidKeyException {
    Mac mac = Mac.getInstance("hmacmd5");
    mac.init(new SecretKeySpec(key, "raw"));
    mac.update((byte) 7);
    mac.update(data, 0, data.length);
    return mac.doFinal();
  }

  // The algorithm name as the caller gives it: unknown names throw.
  public static int length(String algorithm) throws NoSuchAlgorithmException {
    return Mac.getInstance(algorithm).getMacLength();
  }

  public static boolean available(String name) {
    try {
      Mac.getInstance(name);
      return true;
    } catch (NoSuchAlgorithmException e) {
      return false;
    }
  }

  // Used before init.
  public static byte[] uninitialized() throws NoSuchAlgorithmException {
    return Mac.getInstance("HmacSHA1").doFinal();
  }

  // A fixed key and message: computed without the solver.
  public static String fixed() throws NoSuchAlgorithmException, InvalidKeyException {
    Mac mac = Mac.getInstance("HmacSHA512");
    mac.init(new SecretKeySpec(new byte[] {1, 2, 3}, "HmacSHA512"));
    byte[] out = mac.doFinal(new byte[] {'a', 'b', 'c'});
    return out[0] + ":" + out.length;
  }

  // Feeds a MAC it is given and finishes it.
  public static byte[] finish(Mac mac, byte[] data) {
    mac.update(data);
    return mac.doFinal();
  }

  public static Mac keyed(byte[] key) throws NoSuchAlgorithmException, InvalidKeyException {
    Mac mac = Mac.getInstance("HmacSHA384");
    mac.init(new SecretKeySpec(key, "HmacSHA384"));
    return mac;
  }

  // The key spec's checks: null, empty, a bad range.
  public static int keyLength(byte[] key, int offset, int len) {
    return new SecretKeySpec(key, offset, len, "HmacSHA1").getEncoded().length;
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
