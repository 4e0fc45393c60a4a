package java.util.function;

// The functional interfaces of java.util.function that the collections'
// default methods take. Their own default and static methods make lambdas
// of their type parameters, which the model does not translate: a path that
// calls one ends there.
public interface Function<T, R> {
  R apply(T t);

  default <V> Function<V, R> compose(Function<? super V, ? extends T> before) {
    Quillmark.unsupported();
    return null;
  }

  default <V> Function<T, V> andThen(Function<? super R, ? extends V> after) {
    Quillmark.unsupported();
    return null;
  }

  static <T> Function<T, T> identity() {
    Quillmark.unsupported();
    return null;
  }
}
