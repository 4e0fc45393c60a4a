package p;

import java.security.Key;
import javax.crypto.Mac;
import javax.crypto.spec.SecretKeySpec;

// Types of javax.crypto, which the model does not run: only the methods that
// use them lose their tests.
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
