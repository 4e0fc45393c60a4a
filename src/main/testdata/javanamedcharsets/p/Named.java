package p;

import java.io.UnsupportedEncodingException;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;

public class Named {
  // How many bytes one letter takes in the charset the name gives.
  public static int width(String charsetName) throws UnsupportedEncodingException {
    return "A".getBytes(charsetName).length;
  }

  public static String family(String charsetName) {
    Charset c = Charset.forName(charsetName);
    if (c.equals(StandardCharsets.UTF_8)) {
      return "eight";
    }
    if (c == StandardCharsets.UTF_16LE) {
      return "little";
    }
    return c.name();
  }

  public static int digestSize(String algorithm) throws NoSuchAlgorithmException {
    int n = MessageDigest.getInstance(algorithm).getDigestLength();
    if (n > 32) {
      return 2;
    }
    return n > 20 ? 1 : 0;
  }

  public static int sign(int x) {
    if (x > 0) {
      return 1;
    }
    return x < 0 ? -1 : 0;
  }
}
