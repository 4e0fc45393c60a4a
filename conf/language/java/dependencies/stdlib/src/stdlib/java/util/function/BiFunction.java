package java.util.function;

// See Function.
public interface BiFunction<T, U, R> {
  R apply(T t, U u);

  default <V> BiFunction<T, U, V> andThen(Function<? super R, ? extends V> after) {
    Quillmark.unsupported();
    return null;
  }
}
