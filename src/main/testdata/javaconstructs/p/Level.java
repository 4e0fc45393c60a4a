package p;

public enum Level {
  LOW,
  HIGH;

  public int weight() {
    if (this == LOW) {
      return 1;
    }
    return this != HIGH ? 0 : 10;
  }

  // A null level passed as an Object is null: no failure.
  public static boolean unset(Level level) {
    return isNull(level);
  }

  // A method of a null level fails as Java's does.
  public static int weightOf(Level level) {
    return level.weight() + 1;
  }

  private static boolean isNull(Object o) {
    return o == null;
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
