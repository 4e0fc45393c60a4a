package java.util;

// The iterator of a HashSet of at most one element. A change the iterator
// did not make ends the path where the JDK throws
// ConcurrentModificationException.
class HashSetIterator<E> implements Iterator<E> {
  private final HashSet<E> set;
  private boolean returned;
  private boolean removable;
  private int expectedModCount;

  HashSetIterator(HashSet<E> set) {
    this.set = set;
    expectedModCount = set.modCount;
  }

  public boolean hasNext() {
    return !returned && set.size() != 0;
  }

  public E next() {
    if (set.modCount != expectedModCount) {
      Quillmark.unsupported();
    }
    if (returned || set.size() == 0) {
      throw new NoSuchElementException();
    }
    returned = true;
    removable = true;
    return set.element.value;
  }

  public void remove() {
    if (!removable) {
      throw new IllegalStateException();
    }
    if (set.modCount != expectedModCount) {
      Quillmark.unsupported();
    }
    removable = false;
    set.removeElement();
    expectedModCount = set.modCount;
  }
}
