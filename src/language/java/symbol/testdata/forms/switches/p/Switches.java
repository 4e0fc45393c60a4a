package p;

class Switches {
  int a() {
    return 1;
  }

  int get() {
    return 2;
  }

  void fall(int x) {
    switch (x) {
      case 1:
        a();
      case 2:
        get();
        break;
      default:
        a();
    }
  }

  int group(int x) {
    switch (x) {
      case 1:
      case 2:
        return 1;
      default:
        return 0;
    }
  }

  int called() {
    switch (get()) {
      case 2:
        return 1;
      default:
        return 0;
    }
  }

  int text(String s) {
    switch (s) {
      case "a":
        return 1;
      case "b":
        return 2;
      default:
        return 0;
    }
  }

  int thrown(int x, RuntimeException e) {
    switch (x) {
      case 1:
        throw e;
      default:
        return 0;
    }
  }

  int small(byte b, char c) {
    switch (b) {
      case 1:
        return 1;
    }
    switch (c) {
      case 97:
        return 2;
    }
    return 0;
  }

  int boxed(Integer i) {
    switch (i) {
      case 1:
        return 1;
      default:
        return 0;
    }
  }

  int twice(int x) {
    switch (x) {
      case 1:
        int y = 1;
        return y;
    }
    switch (x) {
      case 2:
        int y = 2;
        return y;
    }
    return 0;
  }

  int ends(int x, boolean b) {
    switch (x) {
      case 1:
        {
          a();
          break;
        }
      case 2:
        if (b) {
          return 1;
        } else {
          return 2;
        }
      default:
        if (b) {
          return 3;
        }
    }
    return 0;
  }
}
