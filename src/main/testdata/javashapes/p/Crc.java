package p;

import java.util.zip.Checksum;

// Its update(int) uses an operator the translation refuses.
public class Crc implements Checksum {
  private int crc;

  @Override
  public void update(int b) {
    crc >>>= 1;
    crc ^= b;
  }

  @Override
  public void update(byte[] b, int off, int len) {
    crc += len;
  }

  @Override
  public long getValue() {
    return crc;
  }

  @Override
  public void reset() {
    crc = 0;
  }

  public static int mask(int x) {
    return x & 0xff;
  }
}
