package p;

enum Level {
  LOW,
  MEDIUM,
  HIGH;

  int weight() {
    return ordinal() * 4 + 1;
  }

  static Level of(int score) {
    if (score < 10) {
      return Level.LOW;
    } else if (score < 50) {
      return Level.MEDIUM;
    }
    return Level.HIGH;
  }
}
