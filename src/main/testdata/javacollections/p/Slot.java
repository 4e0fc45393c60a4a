package p;

import java.util.Collection;
import java.util.Map;
import java.util.Set;

// A map of one entry of the project's own: its entrySet names Map.Entry.
public class Slot implements Map<String, Integer> {
  private String key;
  private Integer value;

  public int size() {
    return key == null ? 0 : 1;
  }

  public boolean isEmpty() {
    return key == null;
  }

  public boolean containsKey(Object k) {
    return key != null && key.equals(k);
  }

  public boolean containsValue(Object v) {
    throw new UnsupportedOperationException();
  }

  public Integer get(Object k) {
    if (containsKey(k)) {
      return value;
    }
    return null;
  }

  public Integer put(String k, Integer v) {
    if (k == null) {
      throw new NullPointerException();
    }
    if (key != null && !key.equals(k)) {
      throw new IllegalStateException("full");
    }
    Integer old = value;
    key = k;
    value = v;
    return old;
  }

  public Integer remove(Object k) {
    if (!containsKey(k)) {
      return null;
    }
    Integer old = value;
    key = null;
    value = null;
    return old;
  }

  public void putAll(Map<? extends String, ? extends Integer> m) {
    throw new UnsupportedOperationException();
  }

  public void clear() {
    key = null;
    value = null;
  }

  public Set<String> keySet() {
    throw new UnsupportedOperationException();
  }

  public Collection<Integer> values() {
    throw new UnsupportedOperationException();
  }

  public Set<Map.Entry<String, Integer>> entrySet() {
    throw new UnsupportedOperationException();
  }
}
