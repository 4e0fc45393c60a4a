package java.lang;

// Statements of the model itself: the end of a partial path, a path the
// model cannot follow, and a value of such a path.
public final class Quillmark {
  private Quillmark() {
  }

  public static native void evaluatePartialPath();

  public static native void unsupported();

  public static native Object unsupportedObject();
}
