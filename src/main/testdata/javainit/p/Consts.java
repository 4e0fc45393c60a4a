package p;

import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;

public class Consts {
  public static final Charset DEFAULT = StandardCharsets.UTF_8;
  public static final String NAME = StandardCharsets.UTF_8.name();
  private static final int[] TABLE = {3, 5, 7};
  private static final int OFFSET = TABLE.length + 1;

  public static int pick(int i) {
    if (i < 0 || i >= TABLE.length) {
      return -1;
    }
    return TABLE[i] + OFFSET;
  }

  public static Charset charset(boolean d) {
    return d ? DEFAULT : null;
  }

  public static int nameLength() {
    return NAME.length();
  }
}
