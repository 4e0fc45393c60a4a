package java.lang;

import java.util.Iterator;
import java.util.function.Consumer;

public interface Iterable<T> {
  Iterator<T> iterator();

  default void forEach(Consumer<T> action) {
    if (action == null) {
      throw new NullPointerException();
    }
    for (T t : this) {
      action.accept(t);
    }
  }
}
