package p;

public enum Mode {
  LOW,
  HIGH;

  public int digit(char c) {
    return Character.getNumericValue(c);
  }

  public int weight(int x) {
    if (this == HIGH) {
      return x + digit('1');
    }
    return x * 2;
  }
}
