package p;

public class Copies {
  private final byte[] separator;

  public Copies(byte[] separator) {
    this.separator = separator;
  }

  public static int step(int x) {
    return x > 0 ? x + 1 : x - 1;
  }

  public static byte[] orDefault(byte[] array, byte[] defaultArray) {
    return array != null ? array.clone() : defaultArray;
  }

  public byte[] separator() {
    return separator.clone();
  }

  public static int fresh(int[] a) {
    int[] b = a.clone();
    b[0] = 7;
    return a[0] * 10 + b.length;
  }

  public static String[] names(String[] a) {
    return a.clone();
  }

  public static byte[] part(byte[] buffer, int position, int length) {
    byte[] out = new byte[length];
    System.arraycopy(buffer, position, out, 0, length);
    return out;
  }

  public static int overlap(int from, int to) {
    int[] a = {1, 2, 3, 4, 5};
    System.arraycopy(a, from, a, to, 3);
    return a[0] * 10000 + a[1] * 1000 + a[2] * 100 + a[3] * 10 + a[4];
  }

  public static int slide(boolean right) {
    int[] a = {1, 2, 3, 4, 5};
    if (right) {
      System.arraycopy(a, 0, a, 1, 4);
    } else {
      System.arraycopy(a, 1, a, 0, 4);
    }
    return a[0] * 10000 + a[1] * 1000 + a[2] * 100 + a[3] * 10 + a[4];
  }

  public static Copies[] rows(Copies[] rows) {
    return rows.clone();
  }

  static int length(byte[] values) {
    return values == null ? -1 : values.length;
  }

  public static int count(byte... values) {
    return length(values);
  }

  public static byte[] copied(byte... values) {
    return values.clone();
  }

  public static int hash(int[] a) {
    return a.hashCode();
  }

  public static void mixed(int[] a, long[] b) {
    System.arraycopy(a, 0, b, 0, 1);
  }
}
