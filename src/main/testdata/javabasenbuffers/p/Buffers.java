package p;

public class Buffers {
  static class Context {
    byte[] buffer;
    int pos;
  }

  // Hands out the context's buffer, made on first use.
  static byte[] ensure(Context c, int size) {
    if (c.buffer == null) {
      c.buffer = new byte[size];
      c.pos = 0;
    }
    return c.buffer;
  }

  // Writes through the array the helper handed out: the context sees them.
  public static int put(Context c, byte v) {
    byte[] b = ensure(c, 4);
    b[c.pos++] = v;
    b[c.pos++] = (byte) (v + 1);
    if (c.buffer[c.pos - 2] == 9) {
      return 1;
    }
    return c.pos;
  }

  // A local name of the field's array, taken anew in each round of a loop.
  public static int fill(int n) {
    Context c = new Context();
    for (int i = 0; i < n; i++) {
      byte[] b = ensure(c, 8);
      b[c.pos++] = (byte) i;
    }
    if (c.pos > 2 && c.buffer[2] == 2) {
      return 2;
    }
    return 0;
  }

  // The field gets another array: the old name keeps the old one.
  public static int replaced(Context c) {
    byte[] old = c.buffer;
    c.buffer = new byte[2];
    old[0] = 5;
    return c.buffer[0] + old[0];
  }

  // Two names of one array: a write through one is read through the other.
  public static int twoNames(Context c, byte v) {
    byte[] first = c.buffer;
    byte[] second = c.buffer;
    first[0] = v;
    if (second[0] == 3) {
      return 1;
    }
    return 0;
  }

  // A write through the field, read through the local name.
  public static int throughField(Context c, byte v) {
    byte[] b = c.buffer;
    c.buffer[0] = v;
    if (b[0] == 4) {
      return 1;
    }
    return 0;
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
