package java.util;

// One element of an ArrayList and the link to the next.
class ArrayListNode<E> {
  E value;
  ArrayListNode<E> next;

  ArrayListNode(E value) {
    this.value = value;
  }
}
