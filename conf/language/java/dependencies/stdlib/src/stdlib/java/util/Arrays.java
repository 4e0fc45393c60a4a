package java.util;

// equals of float and double arrays compares bit patterns (NaN equals NaN,
// 0.0 differs from -0.0), which the model does not; those are left out. The
// model compares arrays with null only, never by identity: equals needs no
// identity test, since an array is equal to itself element by element.
// sameElements compares arrays of one length, so its indexes are in range
// by construction: the model runs it as trusted code (no error paths).
// fill of a primitive array (or of an int[][]) sets sixteen elements per
// step and then the rest one by one, so that a table of a few hundred
// entries takes a few steps of each loop; fillElements is trusted for the
// same reason as sameElements.
public final class Arrays {
  private Arrays() {
  }

  public static boolean equals(byte[] a, byte[] a2) {
    if (a == null || a2 == null) {
      return a == null && a2 == null;
    }
    if (a2.length != a.length) {
      return false;
    }
    return sameElements(a, a2);
  }

  private static boolean sameElements(byte[] a, byte[] a2) {
    for (int i = 0; i < a.length; i++) {
      if (!(a[i] == a2[i])) {
        return false;
      }
    }
    return true;
  }

  public static void fill(byte[] a, byte val) {
    // A null array throws at a.length, as in the JDK.
    fillElements(a, a.length, val);
  }

  private static void fillElements(byte[] a, int length, byte val) {
    boolean[] blocks = new boolean[length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      a[i] = val;
      a[i | 1] = val;
      a[i | 2] = val;
      a[i | 3] = val;
      a[i | 4] = val;
      a[i | 5] = val;
      a[i | 6] = val;
      a[i | 7] = val;
      a[i | 8] = val;
      a[i | 9] = val;
      a[i | 10] = val;
      a[i | 11] = val;
      a[i | 12] = val;
      a[i | 13] = val;
      a[i | 14] = val;
      a[i | 15] = val;
    }
    boolean[] rest = new boolean[length & 15];
    int start = length & ~15;
    for (int r = 0; r < rest.length; r++) {
      a[start | r] = val;
    }
  }

  public static byte[] copyOf(byte[] original, int newLength) {
    if (newLength < 0) {
      throw new NegativeArraySizeException("" + newLength);
    }
    byte[] copy = new byte[newLength];
    int n = Math.min(original.length, newLength);
    for (int i = 0; i < n; i++) {
      copy[i] = original[i];
    }
    return copy;
  }

  public static byte[] copyOfRange(byte[] original, int from, int to) {
    int newLength = to - from;
    if (newLength < 0) {
      throw new IllegalArgumentException(from + " > " + to);
    }
    byte[] copy = new byte[newLength];
    int n = Math.min(original.length - from, newLength);
    if (from < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + from + " out of bounds for byte[" + original.length + "]");
    }
    if (n < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + n + " is negative");
    }
    for (int i = 0; i < n; i++) {
      copy[i] = original[from + i];
    }
    return copy;
  }

  public static boolean equals(short[] a, short[] a2) {
    if (a == null || a2 == null) {
      return a == null && a2 == null;
    }
    if (a2.length != a.length) {
      return false;
    }
    return sameElements(a, a2);
  }

  private static boolean sameElements(short[] a, short[] a2) {
    for (int i = 0; i < a.length; i++) {
      if (!(a[i] == a2[i])) {
        return false;
      }
    }
    return true;
  }

  public static void fill(short[] a, short val) {
    // A null array throws at a.length, as in the JDK.
    fillElements(a, a.length, val);
  }

  private static void fillElements(short[] a, int length, short val) {
    boolean[] blocks = new boolean[length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      a[i] = val;
      a[i | 1] = val;
      a[i | 2] = val;
      a[i | 3] = val;
      a[i | 4] = val;
      a[i | 5] = val;
      a[i | 6] = val;
      a[i | 7] = val;
      a[i | 8] = val;
      a[i | 9] = val;
      a[i | 10] = val;
      a[i | 11] = val;
      a[i | 12] = val;
      a[i | 13] = val;
      a[i | 14] = val;
      a[i | 15] = val;
    }
    boolean[] rest = new boolean[length & 15];
    int start = length & ~15;
    for (int r = 0; r < rest.length; r++) {
      a[start | r] = val;
    }
  }

  public static short[] copyOf(short[] original, int newLength) {
    if (newLength < 0) {
      throw new NegativeArraySizeException("" + newLength);
    }
    short[] copy = new short[newLength];
    int n = Math.min(original.length, newLength);
    for (int i = 0; i < n; i++) {
      copy[i] = original[i];
    }
    return copy;
  }

  public static short[] copyOfRange(short[] original, int from, int to) {
    int newLength = to - from;
    if (newLength < 0) {
      throw new IllegalArgumentException(from + " > " + to);
    }
    short[] copy = new short[newLength];
    int n = Math.min(original.length - from, newLength);
    if (from < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + from + " out of bounds for short[" + original.length + "]");
    }
    if (n < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + n + " is negative");
    }
    for (int i = 0; i < n; i++) {
      copy[i] = original[from + i];
    }
    return copy;
  }

  public static boolean equals(int[] a, int[] a2) {
    if (a == null || a2 == null) {
      return a == null && a2 == null;
    }
    if (a2.length != a.length) {
      return false;
    }
    return sameElements(a, a2);
  }

  private static boolean sameElements(int[] a, int[] a2) {
    for (int i = 0; i < a.length; i++) {
      if (!(a[i] == a2[i])) {
        return false;
      }
    }
    return true;
  }

  // Sorted in place by insertion: the order of the values is total, so
  // any sort gives the JDK's result.
  public static void sort(int[] a) {
    for (int i = 1; i < a.length; i++) {
      int v = a[i];
      int j = i - 1;
      while (j >= 0 && a[j] > v) {
        a[j + 1] = a[j];
        j--;
      }
      a[j + 1] = v;
    }
  }

  public static void fill(int[] a, int val) {
    // A null array throws at a.length, as in the JDK.
    fillElements(a, a.length, val);
  }

  private static void fillElements(int[] a, int length, int val) {
    boolean[] blocks = new boolean[length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      a[i] = val;
      a[i | 1] = val;
      a[i | 2] = val;
      a[i | 3] = val;
      a[i | 4] = val;
      a[i | 5] = val;
      a[i | 6] = val;
      a[i | 7] = val;
      a[i | 8] = val;
      a[i | 9] = val;
      a[i | 10] = val;
      a[i | 11] = val;
      a[i | 12] = val;
      a[i | 13] = val;
      a[i | 14] = val;
      a[i | 15] = val;
    }
    boolean[] rest = new boolean[length & 15];
    int start = length & ~15;
    for (int r = 0; r < rest.length; r++) {
      a[start | r] = val;
    }
  }

  public static int[] copyOf(int[] original, int newLength) {
    if (newLength < 0) {
      throw new NegativeArraySizeException("" + newLength);
    }
    int[] copy = new int[newLength];
    int n = Math.min(original.length, newLength);
    for (int i = 0; i < n; i++) {
      copy[i] = original[i];
    }
    return copy;
  }

  public static int[] copyOfRange(int[] original, int from, int to) {
    int newLength = to - from;
    if (newLength < 0) {
      throw new IllegalArgumentException(from + " > " + to);
    }
    int[] copy = new int[newLength];
    int n = Math.min(original.length - from, newLength);
    if (from < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + from + " out of bounds for int[" + original.length + "]");
    }
    if (n < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + n + " is negative");
    }
    for (int i = 0; i < n; i++) {
      copy[i] = original[from + i];
    }
    return copy;
  }

  public static boolean equals(long[] a, long[] a2) {
    if (a == null || a2 == null) {
      return a == null && a2 == null;
    }
    if (a2.length != a.length) {
      return false;
    }
    return sameElements(a, a2);
  }

  private static boolean sameElements(long[] a, long[] a2) {
    for (int i = 0; i < a.length; i++) {
      if (!(a[i] == a2[i])) {
        return false;
      }
    }
    return true;
  }

  // Sorted in place by insertion: the order of the values is total, so
  // any sort gives the JDK's result.
  public static void sort(long[] a) {
    for (int i = 1; i < a.length; i++) {
      long v = a[i];
      int j = i - 1;
      while (j >= 0 && a[j] > v) {
        a[j + 1] = a[j];
        j--;
      }
      a[j + 1] = v;
    }
  }

  public static void fill(long[] a, long val) {
    // A null array throws at a.length, as in the JDK.
    fillElements(a, a.length, val);
  }

  private static void fillElements(long[] a, int length, long val) {
    boolean[] blocks = new boolean[length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      a[i] = val;
      a[i | 1] = val;
      a[i | 2] = val;
      a[i | 3] = val;
      a[i | 4] = val;
      a[i | 5] = val;
      a[i | 6] = val;
      a[i | 7] = val;
      a[i | 8] = val;
      a[i | 9] = val;
      a[i | 10] = val;
      a[i | 11] = val;
      a[i | 12] = val;
      a[i | 13] = val;
      a[i | 14] = val;
      a[i | 15] = val;
    }
    boolean[] rest = new boolean[length & 15];
    int start = length & ~15;
    for (int r = 0; r < rest.length; r++) {
      a[start | r] = val;
    }
  }

  public static long[] copyOf(long[] original, int newLength) {
    if (newLength < 0) {
      throw new NegativeArraySizeException("" + newLength);
    }
    long[] copy = new long[newLength];
    int n = Math.min(original.length, newLength);
    for (int i = 0; i < n; i++) {
      copy[i] = original[i];
    }
    return copy;
  }

  public static long[] copyOfRange(long[] original, int from, int to) {
    int newLength = to - from;
    if (newLength < 0) {
      throw new IllegalArgumentException(from + " > " + to);
    }
    long[] copy = new long[newLength];
    int n = Math.min(original.length - from, newLength);
    if (from < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + from + " out of bounds for long[" + original.length + "]");
    }
    if (n < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + n + " is negative");
    }
    for (int i = 0; i < n; i++) {
      copy[i] = original[from + i];
    }
    return copy;
  }

  public static boolean equals(char[] a, char[] a2) {
    if (a == null || a2 == null) {
      return a == null && a2 == null;
    }
    if (a2.length != a.length) {
      return false;
    }
    return sameElements(a, a2);
  }

  private static boolean sameElements(char[] a, char[] a2) {
    for (int i = 0; i < a.length; i++) {
      if (!(a[i] == a2[i])) {
        return false;
      }
    }
    return true;
  }

  // Sorted in place by insertion: the order of the values is total, so
  // any sort gives the JDK's result.
  public static void sort(char[] a) {
    for (int i = 1; i < a.length; i++) {
      char v = a[i];
      int j = i - 1;
      while (j >= 0 && a[j] > v) {
        a[j + 1] = a[j];
        j--;
      }
      a[j + 1] = v;
    }
  }

  public static void fill(char[] a, char val) {
    // A null array throws at a.length, as in the JDK.
    fillElements(a, a.length, val);
  }

  private static void fillElements(char[] a, int length, char val) {
    boolean[] blocks = new boolean[length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      a[i] = val;
      a[i | 1] = val;
      a[i | 2] = val;
      a[i | 3] = val;
      a[i | 4] = val;
      a[i | 5] = val;
      a[i | 6] = val;
      a[i | 7] = val;
      a[i | 8] = val;
      a[i | 9] = val;
      a[i | 10] = val;
      a[i | 11] = val;
      a[i | 12] = val;
      a[i | 13] = val;
      a[i | 14] = val;
      a[i | 15] = val;
    }
    boolean[] rest = new boolean[length & 15];
    int start = length & ~15;
    for (int r = 0; r < rest.length; r++) {
      a[start | r] = val;
    }
  }

  public static char[] copyOf(char[] original, int newLength) {
    if (newLength < 0) {
      throw new NegativeArraySizeException("" + newLength);
    }
    char[] copy = new char[newLength];
    int n = Math.min(original.length, newLength);
    for (int i = 0; i < n; i++) {
      copy[i] = original[i];
    }
    return copy;
  }

  public static char[] copyOfRange(char[] original, int from, int to) {
    int newLength = to - from;
    if (newLength < 0) {
      throw new IllegalArgumentException(from + " > " + to);
    }
    char[] copy = new char[newLength];
    int n = Math.min(original.length - from, newLength);
    if (from < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + from + " out of bounds for char[" + original.length + "]");
    }
    if (n < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + n + " is negative");
    }
    for (int i = 0; i < n; i++) {
      copy[i] = original[from + i];
    }
    return copy;
  }

  public static void fill(float[] a, float val) {
    // A null array throws at a.length, as in the JDK.
    fillElements(a, a.length, val);
  }

  private static void fillElements(float[] a, int length, float val) {
    boolean[] blocks = new boolean[length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      a[i] = val;
      a[i | 1] = val;
      a[i | 2] = val;
      a[i | 3] = val;
      a[i | 4] = val;
      a[i | 5] = val;
      a[i | 6] = val;
      a[i | 7] = val;
      a[i | 8] = val;
      a[i | 9] = val;
      a[i | 10] = val;
      a[i | 11] = val;
      a[i | 12] = val;
      a[i | 13] = val;
      a[i | 14] = val;
      a[i | 15] = val;
    }
    boolean[] rest = new boolean[length & 15];
    int start = length & ~15;
    for (int r = 0; r < rest.length; r++) {
      a[start | r] = val;
    }
  }

  public static float[] copyOf(float[] original, int newLength) {
    if (newLength < 0) {
      throw new NegativeArraySizeException("" + newLength);
    }
    float[] copy = new float[newLength];
    int n = Math.min(original.length, newLength);
    for (int i = 0; i < n; i++) {
      copy[i] = original[i];
    }
    return copy;
  }

  public static float[] copyOfRange(float[] original, int from, int to) {
    int newLength = to - from;
    if (newLength < 0) {
      throw new IllegalArgumentException(from + " > " + to);
    }
    float[] copy = new float[newLength];
    int n = Math.min(original.length - from, newLength);
    if (from < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + from + " out of bounds for float[" + original.length + "]");
    }
    if (n < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + n + " is negative");
    }
    for (int i = 0; i < n; i++) {
      copy[i] = original[from + i];
    }
    return copy;
  }

  public static void fill(double[] a, double val) {
    // A null array throws at a.length, as in the JDK.
    fillElements(a, a.length, val);
  }

  private static void fillElements(double[] a, int length, double val) {
    boolean[] blocks = new boolean[length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      a[i] = val;
      a[i | 1] = val;
      a[i | 2] = val;
      a[i | 3] = val;
      a[i | 4] = val;
      a[i | 5] = val;
      a[i | 6] = val;
      a[i | 7] = val;
      a[i | 8] = val;
      a[i | 9] = val;
      a[i | 10] = val;
      a[i | 11] = val;
      a[i | 12] = val;
      a[i | 13] = val;
      a[i | 14] = val;
      a[i | 15] = val;
    }
    boolean[] rest = new boolean[length & 15];
    int start = length & ~15;
    for (int r = 0; r < rest.length; r++) {
      a[start | r] = val;
    }
  }

  public static double[] copyOf(double[] original, int newLength) {
    if (newLength < 0) {
      throw new NegativeArraySizeException("" + newLength);
    }
    double[] copy = new double[newLength];
    int n = Math.min(original.length, newLength);
    for (int i = 0; i < n; i++) {
      copy[i] = original[i];
    }
    return copy;
  }

  public static double[] copyOfRange(double[] original, int from, int to) {
    int newLength = to - from;
    if (newLength < 0) {
      throw new IllegalArgumentException(from + " > " + to);
    }
    double[] copy = new double[newLength];
    int n = Math.min(original.length - from, newLength);
    if (from < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + from + " out of bounds for double[" + original.length + "]");
    }
    if (n < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + n + " is negative");
    }
    for (int i = 0; i < n; i++) {
      copy[i] = original[from + i];
    }
    return copy;
  }

  public static boolean equals(boolean[] a, boolean[] a2) {
    if (a == null || a2 == null) {
      return a == null && a2 == null;
    }
    if (a2.length != a.length) {
      return false;
    }
    return sameElements(a, a2);
  }

  private static boolean sameElements(boolean[] a, boolean[] a2) {
    for (int i = 0; i < a.length; i++) {
      if (!(a[i] == a2[i])) {
        return false;
      }
    }
    return true;
  }

  public static void fill(boolean[] a, boolean val) {
    // A null array throws at a.length, as in the JDK.
    fillElements(a, a.length, val);
  }

  private static void fillElements(boolean[] a, int length, boolean val) {
    boolean[] blocks = new boolean[length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      a[i] = val;
      a[i | 1] = val;
      a[i | 2] = val;
      a[i | 3] = val;
      a[i | 4] = val;
      a[i | 5] = val;
      a[i | 6] = val;
      a[i | 7] = val;
      a[i | 8] = val;
      a[i | 9] = val;
      a[i | 10] = val;
      a[i | 11] = val;
      a[i | 12] = val;
      a[i | 13] = val;
      a[i | 14] = val;
      a[i | 15] = val;
    }
    boolean[] rest = new boolean[length & 15];
    int start = length & ~15;
    for (int r = 0; r < rest.length; r++) {
      a[start | r] = val;
    }
  }

  public static boolean[] copyOf(boolean[] original, int newLength) {
    if (newLength < 0) {
      throw new NegativeArraySizeException("" + newLength);
    }
    boolean[] copy = new boolean[newLength];
    int n = Math.min(original.length, newLength);
    for (int i = 0; i < n; i++) {
      copy[i] = original[i];
    }
    return copy;
  }

  public static boolean[] copyOfRange(boolean[] original, int from, int to) {
    int newLength = to - from;
    if (newLength < 0) {
      throw new IllegalArgumentException(from + " > " + to);
    }
    boolean[] copy = new boolean[newLength];
    int n = Math.min(original.length - from, newLength);
    if (from < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + from + " out of bounds for boolean[" + original.length + "]");
    }
    if (n < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + n + " is negative");
    }
    for (int i = 0; i < n; i++) {
      copy[i] = original[from + i];
    }
    return copy;
  }

  public static boolean equals(Object[] a, Object[] a2) {
    if (a == null || a2 == null) {
      return a == null && a2 == null;
    }
    if (a2.length != a.length) {
      return false;
    }
    for (int i = 0; i < a.length; i++) {
      if (!(Objects.equals(a[i], a2[i]))) {
        return false;
      }
    }
    return true;
  }

  public static void fill(Object[] a, Object val) {
    for (int i = 0; i < a.length; i++) {
      a[i] = val;
    }
  }

  // The JDK's fill(Object[], Object) for an array of int arrays: the model
  // keeps arrays apart from objects, so this overload takes the call. Its
  // value is an int[] or null, which every such array may hold, so it never
  // throws ArrayStoreException.
  public static void fill(int[][] a, int[] val) {
    // A null array throws at a.length, as in the JDK.
    fillElements(a, a.length, val);
  }

  private static void fillElements(int[][] a, int length, int[] val) {
    boolean[] blocks = new boolean[length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      a[i] = val;
      a[i | 1] = val;
      a[i | 2] = val;
      a[i | 3] = val;
      a[i | 4] = val;
      a[i | 5] = val;
      a[i | 6] = val;
      a[i | 7] = val;
      a[i | 8] = val;
      a[i | 9] = val;
      a[i | 10] = val;
      a[i | 11] = val;
      a[i | 12] = val;
      a[i | 13] = val;
      a[i | 14] = val;
      a[i | 15] = val;
    }
    boolean[] rest = new boolean[length & 15];
    int start = length & ~15;
    for (int r = 0; r < rest.length; r++) {
      a[start | r] = val;
    }
  }

  public static Object[] copyOf(Object[] original, int newLength) {
    if (newLength < 0) {
      throw new NegativeArraySizeException("" + newLength);
    }
    Object[] copy = new Object[newLength];
    int n = Math.min(original.length, newLength);
    for (int i = 0; i < n; i++) {
      copy[i] = original[i];
    }
    return copy;
  }

  // The JDK's generic copyOfRange asks the array for its class first, so a
  // null array throws NullPointerException before the range is checked.
  public static Object[] copyOfRange(Object[] original, int from, int to) {
    int originalLength = original.length;
    int newLength = to - from;
    if (newLength < 0) {
      throw new IllegalArgumentException(from + " > " + to);
    }
    Object[] copy = new Object[newLength];
    int n = Math.min(originalLength - from, newLength);
    if (from < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + from + " out of bounds for object array[" + originalLength + "]");
    }
    if (n < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + n + " is negative");
    }
    for (int i = 0; i < n; i++) {
      copy[i] = original[from + i];
    }
    return copy;
  }

  // The JDK's generic copyOfRange for an array of texts: the model keeps
  // String[] apart from Object[], so this overload takes the call.
  public static String[] copyOfRange(String[] original, int from, int to) {
    int originalLength = original.length;
    int newLength = to - from;
    if (newLength < 0) {
      throw new IllegalArgumentException(from + " > " + to);
    }
    String[] copy = new String[newLength];
    int n = Math.min(originalLength - from, newLength);
    if (from < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + from + " out of bounds for object array[" + originalLength + "]");
    }
    if (n < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + n + " is negative");
    }
    for (int i = 0; i < n; i++) {
      copy[i] = original[from + i];
    }
    return copy;
  }

  // The JDK's sort of an object array for an array of texts: the model
  // keeps String[] apart from Object[], so this overload takes the call.
  // Sorted in place by insertion, which is stable as the JDK's sort is; equal
  // texts are equal values, so the result is the JDK's. An array of fewer
  // than two elements is never compared (a null element stays); a longer one
  // holding null throws NullPointerException in the JDK after a part of the
  // array may have been moved, which the model does not follow: that path
  // ends here.
  public static void sort(String[] a) {
    int n = a.length;
    if (n < 2) {
      return;
    }
    for (int i = 0; i < n; i++) {
      if (a[i] == null) {
        Quillmark.unsupported();
      }
    }
    for (int i = 1; i < n; i++) {
      String v = a[i];
      int j = i - 1;
      while (j >= 0 && a[j].compareTo(v) > 0) {
        a[j + 1] = a[j];
        j--;
      }
      a[j + 1] = v;
    }
  }

  public static String toString(String[] a) {
    if (a == null) {
      return "null";
    }
    String s = "[";
    for (int i = 0; i < a.length; i++) {
      if (i > 0) {
        s = s + ", ";
      }
      s = s + (a[i] == null ? "null" : a[i]);
    }
    return s + "]";
  }

  public static String toString(int[] a) {
    if (a == null) {
      return "null";
    }
    String s = "[";
    for (int i = 0; i < a.length; i++) {
      if (i > 0) {
        s = s + ", ";
      }
      s = s + String.valueOf(a[i]);
    }
    return s + "]";
  }

  public static String toString(long[] a) {
    if (a == null) {
      return "null";
    }
    String s = "[";
    for (int i = 0; i < a.length; i++) {
      if (i > 0) {
        s = s + ", ";
      }
      s = s + String.valueOf(a[i]);
    }
    return s + "]";
  }

  public static String toString(short[] a) {
    if (a == null) {
      return "null";
    }
    String s = "[";
    for (int i = 0; i < a.length; i++) {
      if (i > 0) {
        s = s + ", ";
      }
      s = s + String.valueOf((int) a[i]);
    }
    return s + "]";
  }

  public static String toString(byte[] a) {
    if (a == null) {
      return "null";
    }
    String s = "[";
    for (int i = 0; i < a.length; i++) {
      if (i > 0) {
        s = s + ", ";
      }
      s = s + String.valueOf((int) a[i]);
    }
    return s + "]";
  }

  public static String toString(char[] a) {
    if (a == null) {
      return "null";
    }
    String s = "[";
    for (int i = 0; i < a.length; i++) {
      if (i > 0) {
        s = s + ", ";
      }
      s = s + String.valueOf(a[i]);
    }
    return s + "]";
  }

  public static String toString(boolean[] a) {
    if (a == null) {
      return "null";
    }
    String s = "[";
    for (int i = 0; i < a.length; i++) {
      if (i > 0) {
        s = s + ", ";
      }
      s = s + String.valueOf(a[i]);
    }
    return s + "]";
  }
}
