package java.util;

import java.util.function.BiConsumer;
import java.util.function.BiFunction;
import java.util.function.Function;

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

  interface Entry<K, V> {
    K getKey();

    V getValue();

    V setValue(V value);
  }

  // The default methods below are the JDK's, written with the map's own
  // get, put, remove and containsKey. Their functions take the map's own
  // type arguments where the JDK's take wildcards (Function<? super K,
  // ? extends V>): the model passes a type variable's value only as itself.
  // A lambda written at the call has those types as javac infers them.
  default V putIfAbsent(K key, V value) {
    V v = get(key);
    if (v == null) {
      v = put(key, value);
    }
    return v;
  }

  // A function that gives null adds nothing.
  default V computeIfAbsent(K key, Function<K, V> mappingFunction) {
    if (mappingFunction == null) {
      throw new NullPointerException();
    }
    V v = get(key);
    if (v == null) {
      V newValue = mappingFunction.apply(key);
      if (newValue != null) {
        put(key, newValue);
        return newValue;
      }
    }
    return v;
  }

  default V computeIfPresent(K key, BiFunction<K, V, V> remappingFunction) {
    if (remappingFunction == null) {
      throw new NullPointerException();
    }
    V oldValue = get(key);
    if (oldValue != null) {
      V newValue = remappingFunction.apply(key, oldValue);
      if (newValue != null) {
        put(key, newValue);
        return newValue;
      }
      remove(key);
      return null;
    }
    return null;
  }

  default V compute(K key, BiFunction<K, V, V> remappingFunction) {
    if (remappingFunction == null) {
      throw new NullPointerException();
    }
    V oldValue = get(key);
    V newValue = remappingFunction.apply(key, oldValue);
    if (newValue == null) {
      if (oldValue != null || containsKey(key)) {
        remove(key);
      }
      return null;
    }
    put(key, newValue);
    return newValue;
  }

  default V merge(K key, V value, BiFunction<V, V, V> remappingFunction) {
    if (remappingFunction == null || value == null) {
      throw new NullPointerException();
    }
    V oldValue = get(key);
    V newValue = value;
    if (oldValue != null) {
      newValue = remappingFunction.apply(oldValue, value);
    }
    if (newValue == null) {
      remove(key);
    } else {
      put(key, newValue);
    }
    return newValue;
  }

  // The JDK walks the map's entries, which the model does not hold: a path
  // with an action ends here.
  default void forEach(BiConsumer<K, V> action) {
    if (action == null) {
      throw new NullPointerException();
    }
    Quillmark.unsupported();
  }
}
