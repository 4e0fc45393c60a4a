package p;

import java.util.concurrent.TimeUnit;

// A standard-library type the model leaves out: only its users are refused.
public class Waits {
  public static long seconds(long millis) {
    return TimeUnit.MILLISECONDS.toSeconds(millis);
  }

  public static int sign(int x) {
    if (x < 0) {
      return -1;
    }
    return x == 0 ? 0 : 1;
  }
}
