package p;

public class Failure extends Exception {
  private static final long serialVersionUID = 1L;

  public Failure() {
    super();
  }

  public Failure(String message) {
    super(message);
  }

  public Failure(String message, Object... args) {
    super(String.format(message, args));
  }

  public Failure(String message, Throwable cause) {
    super(message, cause);
  }

  public Failure(Throwable cause) {
    super(cause);
  }

  public static int code(int x) {
    return x < 0 ? -1 : 1;
  }
}
