package java.util;

// A set the model follows while it holds at most one element, as HashMap:
// telling a second element from the first needs its own equals and
// hashCode, which a call through a type parameter does not reach, and the
// order of iteration follows the hash codes. Such a path ends.
public class HashSet<E> implements Set<E> {
  // The one element, when size is 1.
  ArrayListNode<E> element;
  private int size;
  // Counts the structural changes, as the JDK's does.
  int modCount;

  public HashSet() {
  }

  public HashSet(int initialCapacity) {
    if (initialCapacity < 0) {
      throw new IllegalArgumentException("Illegal initial capacity: " + initialCapacity);
    }
  }

  public int size() {
    return size;
  }

  public boolean isEmpty() {
    return size == 0;
  }

  public boolean contains(Object o) {
    if (size == 0) {
      return false;
    }
    Quillmark.unsupported();
    return false;
  }

  public boolean add(E e) {
    if (size != 0) {
      Quillmark.unsupported();
    }
    element = new ArrayListNode<E>(e);
    size = 1;
    modCount++;
    return true;
  }

  public boolean remove(Object o) {
    if (size == 0) {
      return false;
    }
    Quillmark.unsupported();
    return false;
  }

  public void clear() {
    if (size != 0) {
      modCount++;
    }
    element = null;
    size = 0;
  }

  // Removes the one element (the iterator's remove).
  void removeElement() {
    element = null;
    size = 0;
    modCount++;
  }

  public Iterator<E> iterator() {
    return new HashSetIterator<E>(this);
  }
}
