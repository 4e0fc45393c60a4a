package q;

import java.util.Arrays;
import java.util.HashSet;
import java.util.Set;

public class Prefixes {
  private static final Set<String> NAMES = new HashSet<>();
  private static final int COUNT;
  private static final String FIRST = "van";

  static {
    NAMES.addAll(Arrays.asList(FIRST, "von"));
    COUNT = NAMES.size();
  }

  public static boolean known(final String s) {
    return NAMES.contains(s);
  }

  public static int count(final int more) {
    return more > 0 ? COUNT + more : more;
  }

  public static int width(final String s) {
    return s == null ? FIRST.length() : s.length();
  }
}
