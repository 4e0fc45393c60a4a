package p;

public class Failure extends Exception {
  // An overload whose body the model cannot translate.
  public Failure(String format, Object... arguments) {
    super(String.format(format, arguments));
  }

  public Failure(String message) {
    super(message);
  }

  public static int check(int x) throws Failure {
    if (x < 0) {
      throw new Failure("negative");
    }
    return x * 2;
  }
}
