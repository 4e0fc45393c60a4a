package java.util;

// The elements are held in a chain of nodes: the model keeps a type
// parameter's values apart from Object, so an Object array cannot hold them.
// The members that compare elements through Object (indexOf, lastIndexOf,
// contains, remove(Object)) are left out for the same reason.
public class ArrayList<E> implements List<E> {
  private ArrayListNode<E> first;
  private int size;

  public ArrayList() {
  }

  public ArrayList(int initialCapacity) {
    if (initialCapacity < 0) {
      throw new IllegalArgumentException("Illegal Capacity: " + initialCapacity);
    }
  }

  public int size() {
    return size;
  }

  public boolean isEmpty() {
    return size == 0;
  }

  private void checkIndex(int index) {
    if (index < 0 || index >= size) {
      throw new IndexOutOfBoundsException("Index " + index + " out of bounds for length " + size);
    }
  }

  // The node at index, which is in bounds.
  private ArrayListNode<E> node(int index) {
    ArrayListNode<E> n = first;
    for (int i = 0; i < index; i++) {
      n = n.next;
    }
    return n;
  }

  public E get(int index) {
    checkIndex(index);
    return node(index).value;
  }

  public E set(int index, E element) {
    checkIndex(index);
    ArrayListNode<E> n = node(index);
    E old = n.value;
    n.value = element;
    return old;
  }

  public boolean add(E e) {
    add(size, e);
    return true;
  }

  public void add(int index, E element) {
    if (index > size || index < 0) {
      throw new IndexOutOfBoundsException("Index: " + index + ", Size: " + size);
    }
    ArrayListNode<E> added = new ArrayListNode<E>(element);
    if (index == 0) {
      added.next = first;
      first = added;
    } else {
      ArrayListNode<E> before = node(index - 1);
      added.next = before.next;
      before.next = added;
    }
    size++;
  }

  public E remove(int index) {
    checkIndex(index);
    ArrayListNode<E> removed;
    if (index == 0) {
      removed = first;
      first = removed.next;
    } else {
      ArrayListNode<E> before = node(index - 1);
      removed = before.next;
      before.next = removed.next;
    }
    size--;
    return removed.value;
  }

  public void clear() {
    first = null;
    size = 0;
  }

  public Iterator<E> iterator() {
    return new ArrayListIterator<E>(this);
  }
}
