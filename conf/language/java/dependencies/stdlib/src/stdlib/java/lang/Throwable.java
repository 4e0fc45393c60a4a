package java.lang;

public class Throwable {
  private String detailMessage;
  private Throwable cause;
  // Set for an exception the runtime raises itself (a null dereference): its
  // message is the one the runtime composes from the failing code, which the
  // model does not follow.
  boolean messageComposedByRuntime;

  public Throwable() {
  }

  public Throwable(String message) {
    detailMessage = message;
  }

  public Throwable(String message, Throwable cause) {
    detailMessage = message;
    this.cause = cause;
  }

  public Throwable(Throwable cause) {
    if (cause != null) {
      detailMessage = cause.toString();
    }
    this.cause = cause;
  }

  public String getMessage() {
    if (messageComposedByRuntime) {
      Quillmark.unsupported();
    }
    return detailMessage;
  }

  public String getLocalizedMessage() {
    return getMessage();
  }

  public Throwable getCause() {
    return cause;
  }

  // The JDK's checks; the exception itself is not kept, since nothing of
  // the model reads suppressed exceptions back.
  public final void addSuppressed(Throwable exception) {
    if (exception == this) {
      throw new IllegalArgumentException("Self-suppression not permitted", exception);
    }
    if (exception == null) {
      throw new NullPointerException("Cannot suppress a null exception.");
    }
  }
}
