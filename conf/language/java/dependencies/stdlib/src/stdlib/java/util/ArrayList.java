package java.util;

public class ArrayList<E> implements List<E> {
  private Object[] elementData;
  private int size;

  public ArrayList() {
    elementData = new Object[10];
  }

  public ArrayList(int initialCapacity) {
    if (initialCapacity < 0) {
      throw new IllegalArgumentException("Illegal Capacity: " + initialCapacity);
    }
    elementData = new Object[initialCapacity];
  }

  public int size() {
    return size;
  }

  public boolean isEmpty() {
    return size == 0;
  }

  private void grow() {
    Object[] bigger = new Object[elementData.length * 2 + 1];
    for (int i = 0; i < size; i++) {
      bigger[i] = elementData[i];
    }
    elementData = bigger;
  }

  private void checkIndex(int index) {
    if (index < 0 || index >= size) {
      throw new IndexOutOfBoundsException("Index " + index + " out of bounds for length " + size);
    }
  }

  public E get(int index) {
    checkIndex(index);
    return (E) elementData[index];
  }

  public E set(int index, E element) {
    checkIndex(index);
    E old = (E) elementData[index];
    elementData[index] = element;
    return old;
  }

  public boolean add(E e) {
    if (size == elementData.length) {
      grow();
    }
    elementData[size] = e;
    size++;
    return true;
  }

  public void add(int index, E element) {
    if (index > size || index < 0) {
      throw new IndexOutOfBoundsException("Index: " + index + ", Size: " + size);
    }
    if (size == elementData.length) {
      grow();
    }
    for (int i = size; i > index; i--) {
      elementData[i] = elementData[i - 1];
    }
    elementData[index] = element;
    size++;
  }

  public E remove(int index) {
    checkIndex(index);
    E old = (E) elementData[index];
    for (int i = index; i < size - 1; i++) {
      elementData[i] = elementData[i + 1];
    }
    size--;
    elementData[size] = null;
    return old;
  }

  public boolean remove(Object o) {
    int i = indexOf(o);
    if (i < 0) {
      return false;
    }
    remove(i);
    return true;
  }

  public int indexOf(Object o) {
    for (int i = 0; i < size; i++) {
      if (Objects.equals(o, elementData[i])) {
        return i;
      }
    }
    return -1;
  }

  public int lastIndexOf(Object o) {
    for (int i = size - 1; i >= 0; i--) {
      if (Objects.equals(o, elementData[i])) {
        return i;
      }
    }
    return -1;
  }

  public boolean contains(Object o) {
    return indexOf(o) >= 0;
  }

  public void clear() {
    for (int i = 0; i < size; i++) {
      elementData[i] = null;
    }
    size = 0;
  }

  public Iterator<E> iterator() {
    return new ArrayListIterator<E>(this);
  }
}
