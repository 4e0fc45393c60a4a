package java.util;

public interface Map<K, V> {
  int size();

  boolean isEmpty();

  boolean containsKey(Object key);

  boolean containsValue(Object value);

  V get(Object key);

  V put(K key, V value);

  V remove(Object key);

  default V getOrDefault(Object key, V defaultValue) {
    V v = get(key);
    if (v != null || containsKey(key)) {
      return v;
    }
    return defaultValue;
  }

  void clear();

  Collection<V> values();
}
