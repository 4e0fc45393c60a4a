package p;

// An enum with a constructor, a field and methods of its own.
enum Level {
  LOW(1),
  MEDIUM(5),
  HIGH(10);

  private final int weight;

  Level(int weight) {
    this.weight = weight;
  }

  int weight() {
    return weight;
  }

  static Level of(int score) {
    if (score < 10) {
      return LOW;
    } else if (score < 50) {
      return MEDIUM;
    }
    return HIGH;
  }
}
