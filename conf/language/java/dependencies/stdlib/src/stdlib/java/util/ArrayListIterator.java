package java.util;

// The iterator of an ArrayList. A change of the list's length that the
// iterator did not make ends the path where the JDK throws
// ConcurrentModificationException.
class ArrayListIterator<E> implements Iterator<E> {
  private final ArrayList<E> list;
  private int cursor;
  private int lastRet = -1;
  private int expectedModCount;

  ArrayListIterator(ArrayList<E> list) {
    this.list = list;
    expectedModCount = list.modCount;
  }

  public boolean hasNext() {
    return cursor != list.size();
  }

  public E next() {
    if (list.modCount != expectedModCount) {
      Quillmark.unsupported();
    }
    if (cursor >= list.size()) {
      throw new NoSuchElementException();
    }
    E e = list.get(cursor);
    lastRet = cursor;
    cursor++;
    return e;
  }

  public void remove() {
    if (lastRet < 0) {
      throw new IllegalStateException();
    }
    if (list.modCount != expectedModCount) {
      Quillmark.unsupported();
    }
    list.remove(lastRet);
    cursor = lastRet;
    lastRet = -1;
    expectedModCount = list.modCount;
  }
}
