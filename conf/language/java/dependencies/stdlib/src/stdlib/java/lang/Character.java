package java.lang;

// The classification and case mapping of characters follow the JDK's own
// tables, which the engine holds.
public final class Character implements Comparable<Character> {
  public static final char MIN_VALUE = '\u0000';
  public static final char MAX_VALUE = '\uffff';
  public static final int SIZE = 16;
  public static final int BYTES = 2;
  public static final int MIN_RADIX = 2;
  public static final int MAX_RADIX = 36;

  private final char value;

  public Character(char value) {
    this.value = value;
  }

  public static Character valueOf(char c) {
    return new Character(c);
  }

  public char charValue() {
    return value;
  }

  static native string toPrimitiveString(char c);

  public static String toString(char c) {
    return new String(toPrimitiveString(c));
  }

  public String toString() {
    return new String(toPrimitiveString(value));
  }

  public int hashCode() {
    return (int) value;
  }

  public boolean equals(Object obj) {
    if (obj instanceof Character) {
      return value == ((Character) obj).value;
    }
    return false;
  }

  public static int compare(char x, char y) {
    return x - y;
  }

  public int compareTo(Character another) {
    return compare(value, another.value);
  }

  // The classifications and case mappings of the JDK's tables, for every
  // char (the numbers are Quillmark.characterIs's); a code point beyond the
  // first plane ends the path as unsupported.
  private static boolean codePointIs(int codePoint, int property) {
    // A value that is no code point has no property.
    if (codePoint < 0 || codePoint > 0x10ffff) {
      return false;
    }
    if (codePoint > 0xffff) {
      Quillmark.unsupported();
    }
    return Quillmark.characterIs((char) codePoint, property);
  }

  public static boolean isDigit(char ch) {
    return Quillmark.characterIs(ch, 1);
  }

  public static boolean isLetter(char ch) {
    return Quillmark.characterIs(ch, 0);
  }

  public static boolean isLetterOrDigit(char ch) {
    return Quillmark.characterIs(ch, 2);
  }

  public static boolean isAlphabetic(int codePoint) {
    return codePointIs(codePoint, 3);
  }

  public static boolean isUpperCase(char ch) {
    return Quillmark.characterIs(ch, 4);
  }

  public static boolean isLowerCase(char ch) {
    return Quillmark.characterIs(ch, 5);
  }

  public static boolean isWhitespace(char ch) {
    return Quillmark.characterIs(ch, 6);
  }

  public static boolean isWhitespace(int codePoint) {
    return codePointIs(codePoint, 6);
  }

  public static boolean isSpaceChar(char ch) {
    return Quillmark.characterIs(ch, 7);
  }

  public static char toUpperCase(char ch) {
    return Quillmark.characterCase(ch, 1);
  }

  public static char toLowerCase(char ch) {
    return Quillmark.characterCase(ch, 0);
  }

  // Outside Latin-1 other scripts' digits count; within it only ASCII digits
  // and letters do.
  public static int digit(char ch, int radix) {
    return digit((int) ch, radix);
  }

  public static int digit(int codePoint, int radix) {
    if (radix < MIN_RADIX || radix > MAX_RADIX || codePoint < 0 || codePoint > 0x10ffff) {
      return -1;
    }
    if (codePoint > 0xff) {
      Quillmark.unsupported();
    }
    int value = -1;
    if (codePoint >= '0' && codePoint <= '9') {
      value = codePoint - '0';
    } else if (codePoint >= 'a' && codePoint <= 'z') {
      value = codePoint - 'a' + 10;
    } else if (codePoint >= 'A' && codePoint <= 'Z') {
      value = codePoint - 'A' + 10;
    }
    if (value >= radix) {
      return -1;
    }
    return value;
  }

  public static char forDigit(int digit, int radix) {
    if (digit >= radix || digit < 0) {
      return '\0';
    }
    if (radix < MIN_RADIX || radix > MAX_RADIX) {
      return '\0';
    }
    if (digit < 10) {
      return (char) ('0' + digit);
    }
    return (char) ('a' - 10 + digit);
  }
}
