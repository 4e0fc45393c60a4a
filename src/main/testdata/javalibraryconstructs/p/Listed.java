package p;

import java.util.Arrays;
import java.util.List;

// A list over an array costs its own method only.
public class Listed {
  public static int count(String a, String b) {
    List<String> both = Arrays.asList(a, b);
    return both.size();
  }

  public static int half(int a) {
    return a / 2;
  }
}
