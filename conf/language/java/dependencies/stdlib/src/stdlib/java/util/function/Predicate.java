package java.util.function;

// See Function.
public interface Predicate<T> {
  boolean test(T t);

  default Predicate<T> and(Predicate<? super T> other) {
    Quillmark.unsupported();
    return null;
  }

  default Predicate<T> negate() {
    Quillmark.unsupported();
    return null;
  }

  default Predicate<T> or(Predicate<? super T> other) {
    Quillmark.unsupported();
    return null;
  }

  static <T> Predicate<T> isEqual(Object targetRef) {
    Quillmark.unsupported();
    return null;
  }

  static <T> Predicate<T> not(Predicate<? super T> target) {
    Quillmark.unsupported();
    return null;
  }
}
