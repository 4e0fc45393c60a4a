package java.lang;

public class Throwable {
  private String detailMessage;
  private Throwable cause;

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
    return detailMessage;
  }

  public String getLocalizedMessage() {
    return getMessage();
  }

  public Throwable getCause() {
    return cause;
  }
}
