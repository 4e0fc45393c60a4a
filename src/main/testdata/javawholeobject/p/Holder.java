package p;

public class Holder {
  abstract static class Base {
    abstract int code();

    int twice() {
      return code() * 2;
    }
  }

  static class Impl extends Base {
    int code() {
      return 3;
    }
  }

  Impl impl = new Impl();

  int code() {
    return 7;
  }

  public static int run(int k) {
    Holder h = new Holder();
    return h.impl.twice() + k;
  }
}
