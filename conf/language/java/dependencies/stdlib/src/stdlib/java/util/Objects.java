package java.util;

public final class Objects {
  private Objects() {
  }

  // a.equals(b) runs the equals of a's class, which a call cannot choose here
  // (a call runs the method of the declared type): only what needs no equals
  // is answered.
  public static boolean equals(Object a, Object b) {
    if (a == b) {
      return true;
    }
    if (a == null) {
      return false;
    }
    Quillmark.unsupported();
    return false;
  }

  // Two of them of one class: their equals compares the values.
  public static boolean equals(String a, String b) {
    if (a == null || b == null) {
      return a == null && b == null;
    }
    return a.compareTo(b) == 0;
  }

  public static boolean equals(Boolean a, Boolean b) {
    if (a == null || b == null) {
      return a == null && b == null;
    }
    return a.booleanValue() == b.booleanValue();
  }

  public static boolean equals(Character a, Character b) {
    if (a == null || b == null) {
      return a == null && b == null;
    }
    return a.charValue() == b.charValue();
  }

  public static boolean equals(Byte a, Byte b) {
    if (a == null || b == null) {
      return a == null && b == null;
    }
    return a.byteValue() == b.byteValue();
  }

  public static boolean equals(Short a, Short b) {
    if (a == null || b == null) {
      return a == null && b == null;
    }
    return a.shortValue() == b.shortValue();
  }

  public static boolean equals(Integer a, Integer b) {
    if (a == null || b == null) {
      return a == null && b == null;
    }
    return a.intValue() == b.intValue();
  }

  public static boolean equals(Long a, Long b) {
    if (a == null || b == null) {
      return a == null && b == null;
    }
    return a.longValue() == b.longValue();
  }

  // Strings and boxes are final classes: their own equals is the one the JDK
  // runs, and it holds for the same object too.
  public static boolean equals(String a, Object b) {
    if (a == null) {
      return b == null;
    }
    return a.equals(b);
  }

  public static boolean equals(Boolean a, Object b) {
    if (a == null) {
      return b == null;
    }
    return a.equals(b);
  }

  public static boolean equals(Character a, Object b) {
    if (a == null) {
      return b == null;
    }
    return a.equals(b);
  }

  public static boolean equals(Byte a, Object b) {
    if (a == null) {
      return b == null;
    }
    return a.equals(b);
  }

  public static boolean equals(Short a, Object b) {
    if (a == null) {
      return b == null;
    }
    return a.equals(b);
  }

  public static boolean equals(Integer a, Object b) {
    if (a == null) {
      return b == null;
    }
    return a.equals(b);
  }

  public static boolean equals(Long a, Object b) {
    if (a == null) {
      return b == null;
    }
    return a.equals(b);
  }

  public static int hashCode(Object o) {
    return o != null ? o.hashCode() : 0;
  }

  public static String toString(Object o) {
    return String.valueOf(o);
  }

  public static String toString(Object o, String nullDefault) {
    return (o != null) ? o.toString() : nullDefault;
  }

  public static boolean isNull(Object obj) {
    return obj == null;
  }

  public static boolean nonNull(Object obj) {
    return obj != null;
  }

  // The JDK's requireNonNull is generic in its argument; the model has one
  // overload per type it holds (text, boxes and arrays), which Java's
  // overload resolution picks for arguments of those types. An argument of
  // any other class takes the Object overload, and the translation gives its
  // result back the argument's own class (the call returns its argument).

  public static Object requireNonNull(Object obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static Object requireNonNull(Object obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static String requireNonNull(String obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static String requireNonNull(String obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static Boolean requireNonNull(Boolean obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static Boolean requireNonNull(Boolean obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static Character requireNonNull(Character obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static Character requireNonNull(Character obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static Byte requireNonNull(Byte obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static Byte requireNonNull(Byte obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static Short requireNonNull(Short obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static Short requireNonNull(Short obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static Integer requireNonNull(Integer obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static Integer requireNonNull(Integer obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static Long requireNonNull(Long obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static Long requireNonNull(Long obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static Float requireNonNull(Float obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static Float requireNonNull(Float obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static Double requireNonNull(Double obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static Double requireNonNull(Double obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static boolean[] requireNonNull(boolean[] obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static boolean[] requireNonNull(boolean[] obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static byte[] requireNonNull(byte[] obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static byte[] requireNonNull(byte[] obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static short[] requireNonNull(short[] obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static short[] requireNonNull(short[] obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static char[] requireNonNull(char[] obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static char[] requireNonNull(char[] obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static int[] requireNonNull(int[] obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static int[] requireNonNull(int[] obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static long[] requireNonNull(long[] obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static long[] requireNonNull(long[] obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static float[] requireNonNull(float[] obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static float[] requireNonNull(float[] obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static double[] requireNonNull(double[] obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static double[] requireNonNull(double[] obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }

  public static String[] requireNonNull(String[] obj) {
    if (obj == null) {
      throw new NullPointerException();
    }
    return obj;
  }

  public static String[] requireNonNull(String[] obj, String message) {
    if (obj == null) {
      throw new NullPointerException(message);
    }
    return obj;
  }
}
