package p;

import java.util.HashMap;
import java.util.Map;

// A static map made by a constructor the model does not hold: only the paths
// that read it end, the class's other methods keep their tests.
public class Cache {
  private static final Map<String, Integer> SEEN = new HashMap<>();

  private static final int LIMIT = 3;

  public static int size() {
    return SEEN.size();
  }

  public static int clamp(int a) {
    if (a > LIMIT) {
      return LIMIT;
    }
    return a;
  }
}
