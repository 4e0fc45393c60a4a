package java.util.function;

// See Function.
public interface Consumer<T> {
  void accept(T t);

  default Consumer<T> andThen(Consumer<? super T> after) {
    Quillmark.unsupported();
    return null;
  }
}
