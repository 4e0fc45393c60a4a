package p;

import java.nio.charset.StandardCharsets;

public class Constants {
  // A library constant whose value the declarations do not hold.
  public static String utf8() {
    return StandardCharsets.UTF_8.name();
  }

  public static int words(int bytes) {
    if (bytes < Integer.BYTES) {
      return 0;
    }
    return bytes / Integer.BYTES + Long.SIZE - Character.MAX_RADIX;
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
