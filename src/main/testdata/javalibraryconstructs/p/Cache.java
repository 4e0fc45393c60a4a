package p;

import java.util.LinkedHashMap;
import java.util.Map;

// A static map made by a constructor the model does not hold (a linked map:
// the hash map is modelled while small): only the paths
// that read it end, the class's other methods keep their tests.
public class Cache {
  private static final Map<String, Integer> SEEN = new LinkedHashMap<>();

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
