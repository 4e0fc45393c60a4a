package p;

import java.math.BigInteger;

public class Digits {
  private static final BigInteger BASE = BigInteger.valueOf(58);

  private static final String ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

  // The bytes as an unsigned number written in base 58, leading zero bytes
  // as the first letter, as the base-58 codecs do.
  public static String encode(final byte[] data) {
    BigInteger value = new BigInteger(1, data);
    final StringBuilder out = new StringBuilder();
    while (value.signum() > 0) {
      final BigInteger[] qr = value.divideAndRemainder(BASE);
      out.append(ALPHABET.charAt(qr[1].intValue()));
      value = qr[0];
    }
    for (int i = 0; i < data.length && data[i] == 0; i++) {
      out.append('1');
    }
    return out.reverse().toString();
  }

  // The bytes of a signed number without its sign byte.
  public static byte[] unsigned(final BigInteger value) {
    final byte[] bytes = value.toByteArray();
    if (bytes.length > 1 && bytes[0] == 0) {
      final byte[] rest = new byte[bytes.length - 1];
      System.arraycopy(bytes, 1, rest, 0, rest.length);
      return rest;
    }
    return bytes;
  }
}
