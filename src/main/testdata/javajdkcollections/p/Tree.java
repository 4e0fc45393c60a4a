package p;

import java.util.HashMap;
import java.util.HashSet;
import java.util.Map;
import java.util.Set;

// A builder whose fields start as empty maps, as real code writes them.
public class Tree {
  private final Map<String, Integer> files = new HashMap<>();
  private final Set<String> tags = new HashSet<>();
  private final String name;

  private Tree(String name) {
    if (name == null) {
      throw new IllegalArgumentException("name");
    }
    this.name = name;
  }

  public static Tree named(String name) {
    return new Tree(name);
  }

  // A map made with a capacity: a negative one throws.
  public static int sized(int capacity, String key, int value) {
    HashMap<String, Integer> map = new HashMap<>(capacity);
    if (map.get(key) != null) {
      return -1;
    }
    map.put(key, value);
    if (map.isEmpty()) {
      return 0;
    }
    return map.size();
  }

  public int count() {
    return files.size() + tags.size();
  }

  // A set made with a capacity: a negative one throws; a fresh set holds
  // nothing, and its first element makes it one long.
  public static int tagged(int capacity, String word) {
    HashSet<String> seen = new HashSet<>(capacity);
    if (seen.contains(word)) {
      return -1;
    }
    seen.add(word);
    if (seen.isEmpty()) {
      return 0;
    }
    return seen.size() * 10;
  }

  public static int twice(int a) {
    return 2 * a;
  }
}
