package java.lang;

// The classification of characters outside ASCII follows Unicode's tables,
// which the model does not hold: such a character ends the path as
// unsupported.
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

  private static void asciiOnly(char ch) {
    if (ch > 127) {
      Quillmark.unsupported();
    }
  }

  public static boolean isDigit(char ch) {
    asciiOnly(ch);
    return ch >= '0' && ch <= '9';
  }

  public static boolean isLetter(char ch) {
    asciiOnly(ch);
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  }

  public static boolean isLetterOrDigit(char ch) {
    return isLetter(ch) || isDigit(ch);
  }

  public static boolean isUpperCase(char ch) {
    asciiOnly(ch);
    return ch >= 'A' && ch <= 'Z';
  }

  public static boolean isLowerCase(char ch) {
    asciiOnly(ch);
    return ch >= 'a' && ch <= 'z';
  }

  public static boolean isWhitespace(char ch) {
    asciiOnly(ch);
    return ch == ' ' || (ch >= '\t' && ch <= '\r') || (ch >= '\u001c' && ch <= '\u001f');
  }

  public static boolean isWhitespace(int codePoint) {
    // A value that is no code point (a negative byte) is no whitespace.
    if (codePoint < 0 || codePoint > 0x10ffff) {
      return false;
    }
    if (codePoint > 127) {
      Quillmark.unsupported();
    }
    return codePoint == ' ' || (codePoint >= '\t' && codePoint <= '\r') || (codePoint >= 0x1c && codePoint <= 0x1f);
  }

  public static char toUpperCase(char ch) {
    asciiOnly(ch);
    if (ch >= 'a' && ch <= 'z') {
      return (char) (ch - 32);
    }
    return ch;
  }

  public static char toLowerCase(char ch) {
    asciiOnly(ch);
    if (ch >= 'A' && ch <= 'Z') {
      return (char) (ch + 32);
    }
    return ch;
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
