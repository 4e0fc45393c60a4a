package java.lang;

public class NullPointerException extends RuntimeException {
  public NullPointerException() {
    super();
  }

  public NullPointerException(String message) {
    super(message);
  }

  // The exception the runtime raises for a null dereference.
  NullPointerException(boolean raisedByRuntime) {
    super();
    messageComposedByRuntime = raisedByRuntime;
  }
}
