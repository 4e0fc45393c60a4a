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

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
