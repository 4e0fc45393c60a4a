package java.util;

// The entries in insertion order with equality search. The iteration order of
// the hash table is not modelled: keySet, values and entrySet are left out.
public class HashMap<K, V> implements Map<K, V> {
  private Object[] keys;
  private Object[] values;
  private int size;

  public HashMap() {
    keys = new Object[16];
    values = new Object[16];
  }

  public int size() {
    return size;
  }

  public boolean isEmpty() {
    return size == 0;
  }

  private int find(Object key) {
    for (int i = 0; i < size; i++) {
      if (Objects.equals(key, keys[i])) {
        return i;
      }
    }
    return -1;
  }

  public boolean containsKey(Object key) {
    return find(key) >= 0;
  }

  public boolean containsValue(Object value) {
    for (int i = 0; i < size; i++) {
      if (Objects.equals(value, values[i])) {
        return true;
      }
    }
    return false;
  }

  public V get(Object key) {
    int i = find(key);
    if (i < 0) {
      return null;
    }
    return (V) values[i];
  }

  public V getOrDefault(Object key, V defaultValue) {
    int i = find(key);
    if (i < 0) {
      return defaultValue;
    }
    return (V) values[i];
  }

  public V put(K key, V value) {
    int i = find(key);
    if (i >= 0) {
      V old = (V) values[i];
      values[i] = value;
      return old;
    }
    if (size == keys.length) {
      Object[] k = new Object[size * 2];
      Object[] v = new Object[size * 2];
      for (int j = 0; j < size; j++) {
        k[j] = keys[j];
        v[j] = values[j];
      }
      keys = k;
      values = v;
    }
    keys[size] = key;
    values[size] = value;
    size++;
    return null;
  }

  public V remove(Object key) {
    int i = find(key);
    if (i < 0) {
      return null;
    }
    V old = (V) values[i];
    for (int j = i; j < size - 1; j++) {
      keys[j] = keys[j + 1];
      values[j] = values[j + 1];
    }
    size--;
    keys[size] = null;
    values[size] = null;
    return old;
  }

  public void clear() {
    for (int i = 0; i < size; i++) {
      keys[i] = null;
      values[i] = null;
    }
    size = 0;
  }
}
