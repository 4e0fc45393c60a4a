package p;

import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Set;

// A list over an array costs its own method only, and so does a library
// result whose type the model cannot match to the constructor it is passed
// to.
public class Listed {
  private final Set<String> names;

  private Listed(Set<String> names) {
    this.names = names;
  }

  public static int count(String a, String b) {
    List<String> both = Arrays.asList(a, b);
    return both.size();
  }

  public static Listed frozen(Set<String> names) {
    return new Listed(Collections.unmodifiableSet(names));
  }

  public static int half(int a) {
    return a / 2;
  }
}
