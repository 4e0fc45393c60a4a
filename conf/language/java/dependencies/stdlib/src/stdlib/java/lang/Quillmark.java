package java.lang;

// Statements of the model itself: the end of a partial path, a path the
// model cannot follow, and a value of such a path; and the array operations
// that the translation calls in place of an array's clone() and of
// System.arraycopy.
public final class Quillmark {
  private Quillmark() {
  }

  public static native void evaluatePartialPath();

  public static native void unsupported();

  public static native Object unsupportedObject();

  // The digest of data by the algorithm numbered as MessageDigest's table
  // groups it (0 MD2, 1 MD5, 2 SHA-1, 3 SHA-224, 4 SHA-256, 5 SHA-384,
  // 6 SHA-512, 7 SHA-512/224, 8 SHA-512/256, 9-12 SHA3-224 to SHA3-512,
  // 13 SHAKE128-256, 14 SHAKE256-512). The engine computes it for the values
  // the path allows and holds the path to them; where it cannot, the path
  // ends here. data is never null.
  public static native byte[] digest(int algorithm, byte[] data);

  // The name of an object's class where the translation knows the class:
  // object.getClass().getName() becomes className(object, name), the object
  // already checked for null. Where it cannot tell the class,
  // unknownClassName(object) ends the path.
  public static String className(Object object, String name) {
    return name;
  }

  public static String unknownClassName(Object object) {
    unsupported();
    return null;
  }

  // An array's clone(): a new array of the same length holding the same
  // elements (a shallow copy). A null array throws NullPointerException.
  // copyElements copies sixteen elements per step and then the rest one by
  // one, so that a table of a few hundred entries takes a few steps of each
  // loop; its indexes are in range by construction, so the model runs it as
  // trusted code (no error paths of its own).
  public static boolean[] cloneArray(boolean[] array) {
    boolean[] copy = new boolean[array.length];
    copyElements(array, copy);
    return copy;
  }

  private static void copyElements(boolean[] from, boolean[] to) {
    boolean[] blocks = new boolean[from.length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      to[i] = from[i];
      to[i | 1] = from[i | 1];
      to[i | 2] = from[i | 2];
      to[i | 3] = from[i | 3];
      to[i | 4] = from[i | 4];
      to[i | 5] = from[i | 5];
      to[i | 6] = from[i | 6];
      to[i | 7] = from[i | 7];
      to[i | 8] = from[i | 8];
      to[i | 9] = from[i | 9];
      to[i | 10] = from[i | 10];
      to[i | 11] = from[i | 11];
      to[i | 12] = from[i | 12];
      to[i | 13] = from[i | 13];
      to[i | 14] = from[i | 14];
      to[i | 15] = from[i | 15];
    }
    boolean[] rest = new boolean[from.length & 15];
    int start = from.length & ~15;
    for (int r = 0; r < rest.length; r++) {
      to[start | r] = from[start | r];
    }
  }

  public static byte[] cloneArray(byte[] array) {
    byte[] copy = new byte[array.length];
    copyElements(array, copy);
    return copy;
  }

  private static void copyElements(byte[] from, byte[] to) {
    boolean[] blocks = new boolean[from.length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      to[i] = from[i];
      to[i | 1] = from[i | 1];
      to[i | 2] = from[i | 2];
      to[i | 3] = from[i | 3];
      to[i | 4] = from[i | 4];
      to[i | 5] = from[i | 5];
      to[i | 6] = from[i | 6];
      to[i | 7] = from[i | 7];
      to[i | 8] = from[i | 8];
      to[i | 9] = from[i | 9];
      to[i | 10] = from[i | 10];
      to[i | 11] = from[i | 11];
      to[i | 12] = from[i | 12];
      to[i | 13] = from[i | 13];
      to[i | 14] = from[i | 14];
      to[i | 15] = from[i | 15];
    }
    boolean[] rest = new boolean[from.length & 15];
    int start = from.length & ~15;
    for (int r = 0; r < rest.length; r++) {
      to[start | r] = from[start | r];
    }
  }

  public static short[] cloneArray(short[] array) {
    short[] copy = new short[array.length];
    copyElements(array, copy);
    return copy;
  }

  private static void copyElements(short[] from, short[] to) {
    boolean[] blocks = new boolean[from.length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      to[i] = from[i];
      to[i | 1] = from[i | 1];
      to[i | 2] = from[i | 2];
      to[i | 3] = from[i | 3];
      to[i | 4] = from[i | 4];
      to[i | 5] = from[i | 5];
      to[i | 6] = from[i | 6];
      to[i | 7] = from[i | 7];
      to[i | 8] = from[i | 8];
      to[i | 9] = from[i | 9];
      to[i | 10] = from[i | 10];
      to[i | 11] = from[i | 11];
      to[i | 12] = from[i | 12];
      to[i | 13] = from[i | 13];
      to[i | 14] = from[i | 14];
      to[i | 15] = from[i | 15];
    }
    boolean[] rest = new boolean[from.length & 15];
    int start = from.length & ~15;
    for (int r = 0; r < rest.length; r++) {
      to[start | r] = from[start | r];
    }
  }

  public static char[] cloneArray(char[] array) {
    char[] copy = new char[array.length];
    copyElements(array, copy);
    return copy;
  }

  private static void copyElements(char[] from, char[] to) {
    boolean[] blocks = new boolean[from.length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      to[i] = from[i];
      to[i | 1] = from[i | 1];
      to[i | 2] = from[i | 2];
      to[i | 3] = from[i | 3];
      to[i | 4] = from[i | 4];
      to[i | 5] = from[i | 5];
      to[i | 6] = from[i | 6];
      to[i | 7] = from[i | 7];
      to[i | 8] = from[i | 8];
      to[i | 9] = from[i | 9];
      to[i | 10] = from[i | 10];
      to[i | 11] = from[i | 11];
      to[i | 12] = from[i | 12];
      to[i | 13] = from[i | 13];
      to[i | 14] = from[i | 14];
      to[i | 15] = from[i | 15];
    }
    boolean[] rest = new boolean[from.length & 15];
    int start = from.length & ~15;
    for (int r = 0; r < rest.length; r++) {
      to[start | r] = from[start | r];
    }
  }

  public static int[] cloneArray(int[] array) {
    int[] copy = new int[array.length];
    copyElements(array, copy);
    return copy;
  }

  private static void copyElements(int[] from, int[] to) {
    boolean[] blocks = new boolean[from.length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      to[i] = from[i];
      to[i | 1] = from[i | 1];
      to[i | 2] = from[i | 2];
      to[i | 3] = from[i | 3];
      to[i | 4] = from[i | 4];
      to[i | 5] = from[i | 5];
      to[i | 6] = from[i | 6];
      to[i | 7] = from[i | 7];
      to[i | 8] = from[i | 8];
      to[i | 9] = from[i | 9];
      to[i | 10] = from[i | 10];
      to[i | 11] = from[i | 11];
      to[i | 12] = from[i | 12];
      to[i | 13] = from[i | 13];
      to[i | 14] = from[i | 14];
      to[i | 15] = from[i | 15];
    }
    boolean[] rest = new boolean[from.length & 15];
    int start = from.length & ~15;
    for (int r = 0; r < rest.length; r++) {
      to[start | r] = from[start | r];
    }
  }

  public static long[] cloneArray(long[] array) {
    long[] copy = new long[array.length];
    copyElements(array, copy);
    return copy;
  }

  private static void copyElements(long[] from, long[] to) {
    boolean[] blocks = new boolean[from.length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      to[i] = from[i];
      to[i | 1] = from[i | 1];
      to[i | 2] = from[i | 2];
      to[i | 3] = from[i | 3];
      to[i | 4] = from[i | 4];
      to[i | 5] = from[i | 5];
      to[i | 6] = from[i | 6];
      to[i | 7] = from[i | 7];
      to[i | 8] = from[i | 8];
      to[i | 9] = from[i | 9];
      to[i | 10] = from[i | 10];
      to[i | 11] = from[i | 11];
      to[i | 12] = from[i | 12];
      to[i | 13] = from[i | 13];
      to[i | 14] = from[i | 14];
      to[i | 15] = from[i | 15];
    }
    boolean[] rest = new boolean[from.length & 15];
    int start = from.length & ~15;
    for (int r = 0; r < rest.length; r++) {
      to[start | r] = from[start | r];
    }
  }

  public static float[] cloneArray(float[] array) {
    float[] copy = new float[array.length];
    copyElements(array, copy);
    return copy;
  }

  private static void copyElements(float[] from, float[] to) {
    boolean[] blocks = new boolean[from.length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      to[i] = from[i];
      to[i | 1] = from[i | 1];
      to[i | 2] = from[i | 2];
      to[i | 3] = from[i | 3];
      to[i | 4] = from[i | 4];
      to[i | 5] = from[i | 5];
      to[i | 6] = from[i | 6];
      to[i | 7] = from[i | 7];
      to[i | 8] = from[i | 8];
      to[i | 9] = from[i | 9];
      to[i | 10] = from[i | 10];
      to[i | 11] = from[i | 11];
      to[i | 12] = from[i | 12];
      to[i | 13] = from[i | 13];
      to[i | 14] = from[i | 14];
      to[i | 15] = from[i | 15];
    }
    boolean[] rest = new boolean[from.length & 15];
    int start = from.length & ~15;
    for (int r = 0; r < rest.length; r++) {
      to[start | r] = from[start | r];
    }
  }

  public static double[] cloneArray(double[] array) {
    double[] copy = new double[array.length];
    copyElements(array, copy);
    return copy;
  }

  private static void copyElements(double[] from, double[] to) {
    boolean[] blocks = new boolean[from.length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      to[i] = from[i];
      to[i | 1] = from[i | 1];
      to[i | 2] = from[i | 2];
      to[i | 3] = from[i | 3];
      to[i | 4] = from[i | 4];
      to[i | 5] = from[i | 5];
      to[i | 6] = from[i | 6];
      to[i | 7] = from[i | 7];
      to[i | 8] = from[i | 8];
      to[i | 9] = from[i | 9];
      to[i | 10] = from[i | 10];
      to[i | 11] = from[i | 11];
      to[i | 12] = from[i | 12];
      to[i | 13] = from[i | 13];
      to[i | 14] = from[i | 14];
      to[i | 15] = from[i | 15];
    }
    boolean[] rest = new boolean[from.length & 15];
    int start = from.length & ~15;
    for (int r = 0; r < rest.length; r++) {
      to[start | r] = from[start | r];
    }
  }

  public static String[] cloneArray(String[] array) {
    String[] copy = new String[array.length];
    copyElements(array, copy);
    return copy;
  }

  private static void copyElements(String[] from, String[] to) {
    boolean[] blocks = new boolean[from.length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      to[i] = from[i];
      to[i | 1] = from[i | 1];
      to[i | 2] = from[i | 2];
      to[i | 3] = from[i | 3];
      to[i | 4] = from[i | 4];
      to[i | 5] = from[i | 5];
      to[i | 6] = from[i | 6];
      to[i | 7] = from[i | 7];
      to[i | 8] = from[i | 8];
      to[i | 9] = from[i | 9];
      to[i | 10] = from[i | 10];
      to[i | 11] = from[i | 11];
      to[i | 12] = from[i | 12];
      to[i | 13] = from[i | 13];
      to[i | 14] = from[i | 14];
      to[i | 15] = from[i | 15];
    }
    boolean[] rest = new boolean[from.length & 15];
    int start = from.length & ~15;
    for (int r = 0; r < rest.length; r++) {
      to[start | r] = from[start | r];
    }
  }

  public static Object[] cloneArray(Object[] array) {
    Object[] copy = new Object[array.length];
    copyElements(array, copy);
    return copy;
  }

  private static void copyElements(Object[] from, Object[] to) {
    boolean[] blocks = new boolean[from.length >> 4];
    for (int b = 0; b < blocks.length; b++) {
      int i = b << 4;
      to[i] = from[i];
      to[i | 1] = from[i | 1];
      to[i | 2] = from[i | 2];
      to[i | 3] = from[i | 3];
      to[i | 4] = from[i | 4];
      to[i | 5] = from[i | 5];
      to[i | 6] = from[i | 6];
      to[i | 7] = from[i | 7];
      to[i | 8] = from[i | 8];
      to[i | 9] = from[i | 9];
      to[i | 10] = from[i | 10];
      to[i | 11] = from[i | 11];
      to[i | 12] = from[i | 12];
      to[i | 13] = from[i | 13];
      to[i | 14] = from[i | 14];
      to[i | 15] = from[i | 15];
    }
    boolean[] rest = new boolean[from.length & 15];
    int start = from.length & ~15;
    for (int r = 0; r < rest.length; r++) {
      to[start | r] = from[start | r];
    }
  }

  // The range checks of System.arraycopy, in the JDK's order and with its
  // messages; kind names the arrays' type as they read ("byte", "object
  // array"). The subtractions cannot overflow: both lengths are at least 0.
  private static void checkCopyRange(int srcLength, int srcPos, int destLength, int destPos, int length,
      String kind) {
    if (srcPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + srcPos + " out of bounds for " + kind + "[" + srcLength + "]");
    }
    if (destPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: destination index " + destPos + " out of bounds for " + kind + "[" + destLength + "]");
    }
    if (length < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + length + " is negative");
    }
    if (length > srcLength - srcPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last source index " + ((long) srcPos + length)
          + " out of bounds for " + kind + "[" + srcLength + "]");
    }
    if (length > destLength - destPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last destination index " + ((long) destPos + length)
          + " out of bounds for " + kind + "[" + destLength + "]");
    }
  }

  // System.arraycopy between two arrays of one element type, with the JDK's
  // checks and messages. Copying backwards when the destination starts
  // after the source gives the result of a copy through a temporary array
  // when both are the same array.
  public static void arraycopy(boolean[] src, int srcPos, boolean[] dest, int destPos, int length) {
    if (src == null || dest == null) {
      throw new NullPointerException();
    }
    checkCopyRange(src.length, srcPos, dest.length, destPos, length, "boolean");
    if (srcPos < destPos) {
      for (int i = length - 1; i >= 0; i--) {
        dest[destPos + i] = src[srcPos + i];
      }
    } else {
      for (int i = 0; i < length; i++) {
        dest[destPos + i] = src[srcPos + i];
      }
    }
  }

  public static void arraycopy(byte[] src, int srcPos, byte[] dest, int destPos, int length) {
    if (src == null || dest == null) {
      throw new NullPointerException();
    }
    checkCopyRange(src.length, srcPos, dest.length, destPos, length, "byte");
    if (srcPos < destPos) {
      for (int i = length - 1; i >= 0; i--) {
        dest[destPos + i] = src[srcPos + i];
      }
    } else {
      for (int i = 0; i < length; i++) {
        dest[destPos + i] = src[srcPos + i];
      }
    }
  }

  public static void arraycopy(short[] src, int srcPos, short[] dest, int destPos, int length) {
    if (src == null || dest == null) {
      throw new NullPointerException();
    }
    checkCopyRange(src.length, srcPos, dest.length, destPos, length, "short");
    if (srcPos < destPos) {
      for (int i = length - 1; i >= 0; i--) {
        dest[destPos + i] = src[srcPos + i];
      }
    } else {
      for (int i = 0; i < length; i++) {
        dest[destPos + i] = src[srcPos + i];
      }
    }
  }

  public static void arraycopy(char[] src, int srcPos, char[] dest, int destPos, int length) {
    if (src == null || dest == null) {
      throw new NullPointerException();
    }
    checkCopyRange(src.length, srcPos, dest.length, destPos, length, "char");
    if (srcPos < destPos) {
      for (int i = length - 1; i >= 0; i--) {
        dest[destPos + i] = src[srcPos + i];
      }
    } else {
      for (int i = 0; i < length; i++) {
        dest[destPos + i] = src[srcPos + i];
      }
    }
  }

  public static void arraycopy(int[] src, int srcPos, int[] dest, int destPos, int length) {
    if (src == null || dest == null) {
      throw new NullPointerException();
    }
    checkCopyRange(src.length, srcPos, dest.length, destPos, length, "int");
    if (srcPos < destPos) {
      for (int i = length - 1; i >= 0; i--) {
        dest[destPos + i] = src[srcPos + i];
      }
    } else {
      for (int i = 0; i < length; i++) {
        dest[destPos + i] = src[srcPos + i];
      }
    }
  }

  public static void arraycopy(long[] src, int srcPos, long[] dest, int destPos, int length) {
    if (src == null || dest == null) {
      throw new NullPointerException();
    }
    checkCopyRange(src.length, srcPos, dest.length, destPos, length, "long");
    if (srcPos < destPos) {
      for (int i = length - 1; i >= 0; i--) {
        dest[destPos + i] = src[srcPos + i];
      }
    } else {
      for (int i = 0; i < length; i++) {
        dest[destPos + i] = src[srcPos + i];
      }
    }
  }

  public static void arraycopy(float[] src, int srcPos, float[] dest, int destPos, int length) {
    if (src == null || dest == null) {
      throw new NullPointerException();
    }
    checkCopyRange(src.length, srcPos, dest.length, destPos, length, "float");
    if (srcPos < destPos) {
      for (int i = length - 1; i >= 0; i--) {
        dest[destPos + i] = src[srcPos + i];
      }
    } else {
      for (int i = 0; i < length; i++) {
        dest[destPos + i] = src[srcPos + i];
      }
    }
  }

  public static void arraycopy(double[] src, int srcPos, double[] dest, int destPos, int length) {
    if (src == null || dest == null) {
      throw new NullPointerException();
    }
    checkCopyRange(src.length, srcPos, dest.length, destPos, length, "double");
    if (srcPos < destPos) {
      for (int i = length - 1; i >= 0; i--) {
        dest[destPos + i] = src[srcPos + i];
      }
    } else {
      for (int i = 0; i < length; i++) {
        dest[destPos + i] = src[srcPos + i];
      }
    }
  }

  public static void arraycopy(String[] src, int srcPos, String[] dest, int destPos, int length) {
    if (src == null || dest == null) {
      throw new NullPointerException();
    }
    checkCopyRange(src.length, srcPos, dest.length, destPos, length, "object array");
    if (srcPos < destPos) {
      for (int i = length - 1; i >= 0; i--) {
        dest[destPos + i] = src[srcPos + i];
      }
    } else {
      for (int i = 0; i < length; i++) {
        dest[destPos + i] = src[srcPos + i];
      }
    }
  }

  public static void arraycopy(Object[] src, int srcPos, Object[] dest, int destPos, int length) {
    if (src == null || dest == null) {
      throw new NullPointerException();
    }
    checkCopyRange(src.length, srcPos, dest.length, destPos, length, "object array");
    if (srcPos < destPos) {
      for (int i = length - 1; i >= 0; i--) {
        dest[destPos + i] = src[srcPos + i];
      }
    } else {
      for (int i = 0; i < length; i++) {
        dest[destPos + i] = src[srcPos + i];
      }
    }
  }

  // The text String.format gives for %x (%X when upper) of an integral
  // value: a negative value is written as the unsigned value of its type's
  // size, padded on the left to width with zeros (zero) or spaces.
  public static string formatHex(byte value, boolean upper, int width, boolean zero) {
    return hexDigits(value & 0xffL, upper, width, zero);
  }

  public static string formatHex(short value, boolean upper, int width, boolean zero) {
    return hexDigits(value & 0xffffL, upper, width, zero);
  }

  public static string formatHex(int value, boolean upper, int width, boolean zero) {
    return hexDigits(value & 0xffffffffL, upper, width, zero);
  }

  public static string formatHex(long value, boolean upper, int width, boolean zero) {
    return hexDigits(value, upper, width, zero);
  }

  // The digits without a branch per digit: a digit d above 9 moves past the
  // characters between '9' and the letters ((d + 6) >> 4 is 1 just then).
  // With zeros for padding, the first width digits are written whatever the
  // value (its leading zeros are the padding), so that only the digits past
  // the width fork the paths.
  private static string hexDigits(long value, boolean upper, int width, boolean zero) {
    int gap = 39;
    if (upper) {
      gap = 7;
    }
    int fixed = 1;
    if (zero && width > 1) {
      fixed = width;
    }
    long v = value;
    string digits = "";
    int n = 0;
    while (n < fixed) {
      int d = (int) (v & 15);
      digits = Character.toPrimitiveString((char) ('0' + d + ((d + 6) >> 4) * gap)) + digits;
      n++;
      v = v >>> 4;
    }
    while (v != 0) {
      int d = (int) (v & 15);
      digits = Character.toPrimitiveString((char) ('0' + d + ((d + 6) >> 4) * gap)) + digits;
      n++;
      v = v >>> 4;
    }
    while (n < width) {
      digits = " " + digits;
      n++;
    }
    return digits;
  }
}
