package q;

import java.util.EnumMap;
import java.util.Map;

public class Registry {
  public static final class Group { public int count; }

  private static final Map<Kind, String> NAMES = new EnumMap<>(Kind.class);

  static {
    for (final Kind k : Kind.values()) {
      NAMES.put(k, k.getTag());
    }
  }

  public static String nameOf(final Kind k) {
    return NAMES.get(k);
  }

  public static int twice(final int x) {
    return x > 10 ? x * 2 : x;
  }
}
