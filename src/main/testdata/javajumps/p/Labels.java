package p;

public class Labels {
  // The first pair (i, j) whose product is target, as i * 10 + j; -1 without
  // one. The break leaves both loops.
  public static int firstPair(int target) {
    int found = -1;
  outer:
    for (int i = 1; i < 4; i++) {
      for (int j = 1; j < 4; j++) {
        if (i * j == target) {
          found = i * 10 + j;
          break outer;
        }
      }
    }
    return found;
  }

  // A continue from a switch inside an inner loop skips the rest of the row;
  // one from the row's own body is the plain continue.
  public static int rows(int a, int b) {
    int count = 0;
  rows:
    for (int i = 0; i < 3; i++) {
      if (b == i) {
        continue rows;
      }
      int k = 0;
      while (k < 2) {
        switch (k + i) {
          case 2:
            if (a > i) {
              continue rows;
            }
            break;
          default:
            break;
        }
        k++;
      }
      count += 10 + i;
    }
    return count;
  }

  // Labels of different loops, each left from a do loop inside.
  public static int nested(int x) {
    int steps = 0;
  first:
    for (int i = 0; i < 2; i++) {
    second:
      while (true) {
        do {
          steps++;
          if (x == steps) {
            break first;
          }
          if (x < steps) {
            break second;
          }
        } while (steps < 3);
        continue first;
      }
      steps += 100;
    }
    return steps;
  }

  // A label on a block is not modelled: this method alone is refused.
  public static int block(int x) {
  done : {
    if (x > 0) {
      break done;
    }
    x = -x;
  }
    return x;
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
