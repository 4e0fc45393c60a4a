package p;

// Reads through resources: closed after the block whether it returns or
// throws, in reverse order, before the statement's own catch and finally; a
// null resource is not closed; a failing close after a failing block leaves
// the block's exception.
public class Reading {
  public static int one(int x, boolean fail) {
    Res.log = 0;
    int read;
    try (Res r = new Res(1, fail)) {
      read = r.read(x);
    }
    return read * 100 + Res.log;
  }

  public static int two(int x, boolean fail) {
    Res.log = 0;
    int read = 0;
    try (Res a = new Res(1, false); Res b = new Res(2, fail)) {
      read = a.read(x) + b.read(x);
    } catch (IllegalStateException e) {
      read = -Res.log;
    } finally {
      Res.log += 1000;
    }
    return read * 10000 + Res.log;
  }

  public static int returned(int x) {
    Res.log = 0;
    try (Res r = new Res(4, false)) {
      if (x > 3) {
        return r.read(x) * 10 + Res.log;
      }
    }
    return Res.log;
  }

  public static int existing(int x) {
    Res.log = 0;
    Res r = x > 5 ? null : new Res(3, false);
    try (r) {
      Res.log += 7;
    }
    return Res.log;
  }

  // A null dereference in the block is thrown on after the closing.
  public static int length(String s) {
    Res.log = 0;
    try (Res r = new Res(2, false)) {
      return s.length() * 100 + Res.log;
    }
  }

  public static int twice(int a) {
    return 2 * a;
  }
}
