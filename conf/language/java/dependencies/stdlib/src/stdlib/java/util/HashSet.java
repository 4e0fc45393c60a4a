package java.util;

// Membership only: the iteration order of the hash table is not modelled, so
// iterator is left out.
public class HashSet<E> implements Set<E> {
  private final HashMap<E, Object> map;

  public HashSet() {
    map = new HashMap<E, Object>();
  }

  public int size() {
    return map.size();
  }

  public boolean isEmpty() {
    return map.isEmpty();
  }

  public boolean contains(Object o) {
    return map.containsKey(o);
  }

  public boolean add(E e) {
    if (map.containsKey(e)) {
      return false;
    }
    map.put(e, Boolean.TRUE);
    return true;
  }

  public boolean remove(Object o) {
    if (!map.containsKey(o)) {
      return false;
    }
    map.remove(o);
    return true;
  }

  public void clear() {
    map.clear();
  }

  public Iterator<E> iterator() {
    Quillmark.unsupported();
    return null;
  }
}
