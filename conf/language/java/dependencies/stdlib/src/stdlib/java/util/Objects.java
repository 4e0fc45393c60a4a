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
}
