package p;

public class Checksum {
  private static final int[] TABLE = {0x00000000, 0x1DB71064, 0x3B6E20C8, 0x26D930AC, 0x76DC4190, 0x6B6B51F4,
      0x4DB26158, 0x5005713C, 0xEDB88320, 0xF00F9344, 0xD6D6A3E8, 0xCB61B38C, 0x9B64C2B0, 0x86D3D2D4, 0xA00AE278,
      0xBDBDF21C};

  private int crc = 0xFFFFFFFF;

  // Each round's index comes from the table read before it.
  public int update(final byte[] b, final int offset) {
    int c = crc;
    for (int i = offset; i < offset + 2; i++) {
      c ^= b[i];
      c = (c >>> 4) ^ TABLE[c & 0xf];
      c = (c >>> 4) ^ TABLE[c & 0xf];
    }
    crc = c;
    return (c >>> 28) < 8 ? TABLE[c >>> 28] : ~c;
  }

  public static int pack(final byte lo, final byte hi) {
    final int v = (lo & 0xff) + ((hi & 0xff) << 8);
    return v > 0x7f00 ? v - 0x7f00 : v;
  }

  public static int twice(final int x) {
    if (x > 100) {
      return x / 2;
    }
    return x + x;
  }
}
