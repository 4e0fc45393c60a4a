package java.util;

import java.util.function.Consumer;
import java.util.function.Predicate;

// The elements are held in a chain of nodes: the model keeps a type
// parameter's values apart from Object, so an Object array cannot hold them.
// The chain runs from the last element to the first, so that adding at the
// end (and removing there) writes only the list and a new node: the engine
// cannot write a node that the chain and a local name both hold.
// The members that compare elements through Object (indexOf, lastIndexOf,
// contains, remove(Object)) are left out for the same reason.
public class ArrayList<E> implements List<E> {
  // The last element's node; each node links to the one before it.
  private ArrayListNode<E> last;
  private int size;
  // Counts the changes of the list's length, as the JDK's does: a walk that
  // finds it changed ends its path where the JDK throws
  // ConcurrentModificationException.
  int modCount;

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
    ArrayListNode<E> n = last;
    for (int i = size - 1; i > index; i--) {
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
    if (index == size) {
      added.next = last;
      last = added;
    } else {
      ArrayListNode<E> after = node(index);
      added.next = after.next;
      after.next = added;
    }
    size++;
    modCount++;
  }

  public E remove(int index) {
    checkIndex(index);
    ArrayListNode<E> removed;
    if (index == size - 1) {
      removed = last;
      last = removed.next;
    } else {
      ArrayListNode<E> after = node(index + 1);
      removed = after.next;
      after.next = removed.next;
    }
    size--;
    modCount++;
    return removed.value;
  }

  public void clear() {
    last = null;
    size = 0;
    modCount++;
  }

  public Iterator<E> iterator() {
    return new ArrayListIterator<E>(this);
  }

  public void forEach(Consumer<E> action) {
    if (action == null) {
      throw new NullPointerException();
    }
    int expectedModCount = modCount;
    int n = size;
    for (int i = 0; modCount == expectedModCount && i < n; i++) {
      action.accept(node(i).value);
    }
    if (modCount != expectedModCount) {
      Quillmark.unsupported();
    }
  }

  // The filter sees every element before any is removed, as in the JDK: a
  // filter that throws leaves the list as it was. The kept elements go into
  // a new chain, which replaces the list's once every element was tested.
  public boolean removeIf(Predicate<E> filter) {
    if (filter == null) {
      throw new NullPointerException();
    }
    int expectedModCount = modCount;
    int n = size;
    ArrayListNode<E> kept = null;
    int count = 0;
    for (int i = 0; i < n; i++) {
      if (modCount != expectedModCount) {
        Quillmark.unsupported();
      }
      E e = node(i).value;
      if (!filter.test(e)) {
        ArrayListNode<E> k = new ArrayListNode<E>(e);
        k.next = kept;
        kept = k;
        count++;
      }
    }
    if (modCount != expectedModCount) {
      Quillmark.unsupported();
    }
    if (count == n) {
      return false;
    }
    modCount++;
    last = kept;
    size = count;
    return true;
  }
}
