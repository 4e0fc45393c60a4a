package p;

import java.io.ByteArrayOutputStream;
import java.io.IOException;

// A try with a resource costs its own method only.
public class Closing {
  public static int written(int b) throws IOException {
    try (ByteArrayOutputStream out = new ByteArrayOutputStream()) {
      out.write(b);
      return out.size();
    }
  }

  public static int twice(int a) {
    return 2 * a;
  }
}
