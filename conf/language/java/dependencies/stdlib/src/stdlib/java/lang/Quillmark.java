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

  // An array's clone(): a new array of the same length holding the same
  // elements (a shallow copy). A null array throws NullPointerException.
  public static boolean[] cloneArray(boolean[] array) {
    boolean[] copy = new boolean[array.length];
    for (int i = 0; i < array.length; i++) {
      copy[i] = array[i];
    }
    return copy;
  }

  public static byte[] cloneArray(byte[] array) {
    byte[] copy = new byte[array.length];
    for (int i = 0; i < array.length; i++) {
      copy[i] = array[i];
    }
    return copy;
  }

  public static short[] cloneArray(short[] array) {
    short[] copy = new short[array.length];
    for (int i = 0; i < array.length; i++) {
      copy[i] = array[i];
    }
    return copy;
  }

  public static char[] cloneArray(char[] array) {
    char[] copy = new char[array.length];
    for (int i = 0; i < array.length; i++) {
      copy[i] = array[i];
    }
    return copy;
  }

  public static int[] cloneArray(int[] array) {
    int[] copy = new int[array.length];
    for (int i = 0; i < array.length; i++) {
      copy[i] = array[i];
    }
    return copy;
  }

  public static long[] cloneArray(long[] array) {
    long[] copy = new long[array.length];
    for (int i = 0; i < array.length; i++) {
      copy[i] = array[i];
    }
    return copy;
  }

  public static float[] cloneArray(float[] array) {
    float[] copy = new float[array.length];
    for (int i = 0; i < array.length; i++) {
      copy[i] = array[i];
    }
    return copy;
  }

  public static double[] cloneArray(double[] array) {
    double[] copy = new double[array.length];
    for (int i = 0; i < array.length; i++) {
      copy[i] = array[i];
    }
    return copy;
  }

  public static String[] cloneArray(String[] array) {
    String[] copy = new String[array.length];
    for (int i = 0; i < array.length; i++) {
      copy[i] = array[i];
    }
    return copy;
  }

  public static Object[] cloneArray(Object[] array) {
    Object[] copy = new Object[array.length];
    for (int i = 0; i < array.length; i++) {
      copy[i] = array[i];
    }
    return copy;
  }

  // System.arraycopy between two arrays of one element type, with the JDK's
  // checks and messages. Copying backwards when the destination starts
  // after the source gives the result of a copy through a temporary array
  // when both are the same array.
  public static void arraycopy(boolean[] src, int srcPos, boolean[] dest, int destPos, int length) {
    if (src == null || dest == null) {
      throw new NullPointerException();
    }
    if (srcPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + srcPos + " out of bounds for boolean[" + src.length + "]");
    }
    if (destPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: destination index " + destPos + " out of bounds for boolean[" + dest.length + "]");
    }
    if (length < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + length + " is negative");
    }
    if (length > src.length - srcPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last source index " + ((long) srcPos + length)
          + " out of bounds for boolean[" + src.length + "]");
    }
    if (length > dest.length - destPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last destination index " + ((long) destPos + length)
          + " out of bounds for boolean[" + dest.length + "]");
    }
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
    if (srcPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + srcPos + " out of bounds for byte[" + src.length + "]");
    }
    if (destPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: destination index " + destPos + " out of bounds for byte[" + dest.length + "]");
    }
    if (length < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + length + " is negative");
    }
    if (length > src.length - srcPos) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: last source index " + ((long) srcPos + length) + " out of bounds for byte[" + src.length + "]");
    }
    if (length > dest.length - destPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last destination index " + ((long) destPos + length)
          + " out of bounds for byte[" + dest.length + "]");
    }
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
    if (srcPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + srcPos + " out of bounds for short[" + src.length + "]");
    }
    if (destPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: destination index " + destPos + " out of bounds for short[" + dest.length + "]");
    }
    if (length < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + length + " is negative");
    }
    if (length > src.length - srcPos) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: last source index " + ((long) srcPos + length) + " out of bounds for short[" + src.length + "]");
    }
    if (length > dest.length - destPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last destination index " + ((long) destPos + length)
          + " out of bounds for short[" + dest.length + "]");
    }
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
    if (srcPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + srcPos + " out of bounds for char[" + src.length + "]");
    }
    if (destPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: destination index " + destPos + " out of bounds for char[" + dest.length + "]");
    }
    if (length < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + length + " is negative");
    }
    if (length > src.length - srcPos) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: last source index " + ((long) srcPos + length) + " out of bounds for char[" + src.length + "]");
    }
    if (length > dest.length - destPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last destination index " + ((long) destPos + length)
          + " out of bounds for char[" + dest.length + "]");
    }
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
    if (srcPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + srcPos + " out of bounds for int[" + src.length + "]");
    }
    if (destPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: destination index " + destPos + " out of bounds for int[" + dest.length + "]");
    }
    if (length < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + length + " is negative");
    }
    if (length > src.length - srcPos) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: last source index " + ((long) srcPos + length) + " out of bounds for int[" + src.length + "]");
    }
    if (length > dest.length - destPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last destination index " + ((long) destPos + length)
          + " out of bounds for int[" + dest.length + "]");
    }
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
    if (srcPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + srcPos + " out of bounds for long[" + src.length + "]");
    }
    if (destPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: destination index " + destPos + " out of bounds for long[" + dest.length + "]");
    }
    if (length < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + length + " is negative");
    }
    if (length > src.length - srcPos) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: last source index " + ((long) srcPos + length) + " out of bounds for long[" + src.length + "]");
    }
    if (length > dest.length - destPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last destination index " + ((long) destPos + length)
          + " out of bounds for long[" + dest.length + "]");
    }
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
    if (srcPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + srcPos + " out of bounds for float[" + src.length + "]");
    }
    if (destPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: destination index " + destPos + " out of bounds for float[" + dest.length + "]");
    }
    if (length < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + length + " is negative");
    }
    if (length > src.length - srcPos) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: last source index " + ((long) srcPos + length) + " out of bounds for float[" + src.length + "]");
    }
    if (length > dest.length - destPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last destination index " + ((long) destPos + length)
          + " out of bounds for float[" + dest.length + "]");
    }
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
    if (srcPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + srcPos + " out of bounds for double[" + src.length + "]");
    }
    if (destPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: destination index " + destPos + " out of bounds for double[" + dest.length + "]");
    }
    if (length < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + length + " is negative");
    }
    if (length > src.length - srcPos) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: last source index " + ((long) srcPos + length) + " out of bounds for double[" + src.length + "]");
    }
    if (length > dest.length - destPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last destination index " + ((long) destPos + length)
          + " out of bounds for double[" + dest.length + "]");
    }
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
    if (srcPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + srcPos + " out of bounds for object array[" + src.length + "]");
    }
    if (destPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: destination index " + destPos + " out of bounds for object array[" + dest.length + "]");
    }
    if (length < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + length + " is negative");
    }
    if (length > src.length - srcPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last source index " + ((long) srcPos + length)
          + " out of bounds for object array[" + src.length + "]");
    }
    if (length > dest.length - destPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last destination index " + ((long) destPos + length)
          + " out of bounds for object array[" + dest.length + "]");
    }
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
    if (srcPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: source index " + srcPos + " out of bounds for object array[" + src.length + "]");
    }
    if (destPos < 0) {
      throw new ArrayIndexOutOfBoundsException(
          "arraycopy: destination index " + destPos + " out of bounds for object array[" + dest.length + "]");
    }
    if (length < 0) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: length " + length + " is negative");
    }
    if (length > src.length - srcPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last source index " + ((long) srcPos + length)
          + " out of bounds for object array[" + src.length + "]");
    }
    if (length > dest.length - destPos) {
      throw new ArrayIndexOutOfBoundsException("arraycopy: last destination index " + ((long) destPos + length)
          + " out of bounds for object array[" + dest.length + "]");
    }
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
}
