package java.util.function;

// See Function.
public interface BiConsumer<T, U> {
  void accept(T t, U u);

  default BiConsumer<T, U> andThen(BiConsumer<? super T, ? super U> after) {
    Quillmark.unsupported();
    return null;
  }
}
