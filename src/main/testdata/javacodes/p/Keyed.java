package p;

import java.security.Key;
import javax.crypto.Mac;
import javax.crypto.spec.SecretKeySpec;

// Types of javax.crypto: a MAC and a key spec made and returned.
public class Keyed {
  public static Mac mac(String algorithm) throws Exception {
    return Mac.getInstance(algorithm);
  }

  public static Key key(byte[] bytes) {
    return new SecretKeySpec(bytes, "HmacSHA256");
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
