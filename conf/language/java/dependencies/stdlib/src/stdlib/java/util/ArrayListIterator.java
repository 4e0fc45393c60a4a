package java.util;

// The iterator of an ArrayList.
class ArrayListIterator<E> implements Iterator<E> {
  private final ArrayList<E> list;
  private int cursor;

  ArrayListIterator(ArrayList<E> list) {
    this.list = list;
  }

  public boolean hasNext() {
    return cursor < list.size();
  }

  public E next() {
    if (cursor >= list.size()) {
      throw new NoSuchElementException();
    }
    E e = list.get(cursor);
    cursor++;
    return e;
  }
}
