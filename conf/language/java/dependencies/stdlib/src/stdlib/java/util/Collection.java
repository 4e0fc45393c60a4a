package java.util;

public interface Collection<E> extends Iterable<E> {
  int size();

  boolean isEmpty();

  boolean add(E e);

  void clear();

  // Membership needs each element's own equals, which a call through the
  // element's declared type does not reach, and hash sets' order is not
  // known: a path that reaches these ends there.
  default boolean contains(Object o) {
    Quillmark.unsupported();
    return false;
  }

  default boolean addAll(Collection<? extends E> c) {
    Quillmark.unsupported();
    return false;
  }
}
