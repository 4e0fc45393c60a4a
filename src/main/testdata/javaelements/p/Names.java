package p;

public class Names {
  static final class Name {
    final String first;
    final String last;

    Name(String first, String last) {
      this.first = first;
      this.last = last;
    }
  }

  public static final Name ADA = new Name("Ada", "Lovelace");
  public static final Name COUNTESS = ADA;
  public static final Name ALAN = new Name("Alan", "Turing");

  // The initialisation leaves one object in two fields.
  public static boolean isAda(boolean other) {
    return (other ? ALAN : COUNTESS) == ADA;
  }

  public static char initial(int which) {
    Name n = which == 0 ? COUNTESS : ALAN;
    return n.last.charAt(0);
  }
}
