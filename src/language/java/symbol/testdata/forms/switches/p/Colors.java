package p;

class Colors {
  int pick(Color c) {
    switch (c) {
      case RED:
        return 1;
      case GREEN:
        return 2;
    }
    return 0;
  }
}

enum Color {
  RED,
  GREEN
}
