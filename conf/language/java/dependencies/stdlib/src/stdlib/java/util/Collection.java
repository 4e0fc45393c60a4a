package java.util;

import java.util.function.Consumer;
import java.util.function.Predicate;

public interface Collection<E> extends Iterable<E> {
  int size();

  boolean isEmpty();

  boolean add(E e);

  Iterator<E> iterator();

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

  // Iterable's, declared here too: a call through a list or a set reaches
  // it with the collection's own element type.
  default void forEach(Consumer<E> action) {
    if (action == null) {
      throw new NullPointerException();
    }
    for (E e : this) {
      action.accept(e);
    }
  }

  default boolean removeIf(Predicate<E> filter) {
    if (filter == null) {
      throw new NullPointerException();
    }
    boolean removed = false;
    Iterator<E> each = iterator();
    while (each.hasNext()) {
      if (filter.test(each.next())) {
        each.remove();
        removed = true;
      }
    }
    return removed;
  }
}
