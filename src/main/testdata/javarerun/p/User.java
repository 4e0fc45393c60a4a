package p;

public class User {
  public static boolean even(int x) {
    return x % 2 == 0;
  }
}
