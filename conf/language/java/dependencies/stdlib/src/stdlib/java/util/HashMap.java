package java.util;

import java.util.function.BiConsumer;

// A map the model follows while it holds at most one entry. Finding a key
// among the entries needs each key's own equals and hashCode, which a call
// through a type parameter does not reach, and the order of iteration
// follows the hash codes: every member that would compare a key with a held
// one, or walk more than one entry, ends the path. An empty map, and a map
// given its first entry, are exact: a fresh map made by real code (a field
// initialised with new HashMap<>()) no longer costs its method.
public class HashMap<K, V> implements Map<K, V> {
  // The one entry, when size is 1.
  private HashMapNode<K, V> entry;
  private int size;
  // Counts the structural changes, as the JDK's does.
  int modCount;

  public HashMap() {
  }

  public HashMap(int initialCapacity) {
    if (initialCapacity < 0) {
      throw new IllegalArgumentException("Illegal initial capacity: " + initialCapacity);
    }
  }

  // The JDK's message for a bad load factor prints the float, which the
  // model does not write: that path ends here.
  public HashMap(int initialCapacity, float loadFactor) {
    if (initialCapacity < 0) {
      throw new IllegalArgumentException("Illegal initial capacity: " + initialCapacity);
    }
    if (!(loadFactor > 0)) {
      Quillmark.unsupported();
    }
  }

  public int size() {
    return size;
  }

  public boolean isEmpty() {
    return size == 0;
  }

  public V get(Object key) {
    if (size == 0) {
      return null;
    }
    Quillmark.unsupported();
    return null;
  }

  public boolean containsKey(Object key) {
    if (size == 0) {
      return false;
    }
    Quillmark.unsupported();
    return false;
  }

  public boolean containsValue(Object value) {
    if (size == 0) {
      return false;
    }
    Quillmark.unsupported();
    return false;
  }

  // The first key goes in; a second one would have to be told apart from
  // the first.
  public V put(K key, V value) {
    if (size != 0) {
      Quillmark.unsupported();
    }
    entry = new HashMapNode<K, V>(key, value);
    size = 1;
    modCount++;
    return null;
  }

  public V remove(Object key) {
    if (size == 0) {
      return null;
    }
    Quillmark.unsupported();
    return null;
  }

  public void clear() {
    if (size != 0) {
      modCount++;
    }
    entry = null;
    size = 0;
  }

  // The JDK's view is a class of its own that reads through to the map,
  // which the model does not have.
  public Collection<V> values() {
    Quillmark.unsupported();
    return null;
  }

  // One entry or none has one order.
  public void forEach(BiConsumer<K, V> action) {
    if (action == null) {
      throw new NullPointerException();
    }
    if (size != 0) {
      action.accept(entry.key, entry.value);
    }
  }
}
