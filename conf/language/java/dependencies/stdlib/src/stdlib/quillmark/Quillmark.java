package quillmark;

// What users write in their code for the test generator: an assumption the
// generated inputs keep, and a condition that must hold.
public final class Quillmark {
  private Quillmark() {
  }

  public static void assume(boolean condition) {
    nativeAssume(condition);
  }

  public static void assertTrue(boolean condition) {
    nativeAssertTrue(condition);
  }

  private static native void nativeAssume(boolean condition);

  private static native void nativeAssertTrue(boolean condition);
}
