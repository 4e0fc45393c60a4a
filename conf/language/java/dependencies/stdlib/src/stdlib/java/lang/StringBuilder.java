package java.lang;

public final class StringBuilder implements CharSequence {
  private string value;

  public StringBuilder() {
    value = "";
  }

  // The capacity is not kept: only a negative one shows, as the array the
  // JDK fails to make.
  public StringBuilder(int capacity) {
    if (capacity < 0) {
      throw new NegativeArraySizeException(String.valueOf(capacity));
    }
    value = "";
  }

  public StringBuilder(String str) {
    value = str.value;
  }

  public StringBuilder append(Object obj) {
    value = value + String.internalToString(obj);
    return this;
  }

  public StringBuilder append(String str) {
    value = value + String.internalToString(str);
    return this;
  }

  public StringBuilder append(int i) {
    value = value + Integer.toPrimitiveString(i);
    return this;
  }

  public StringBuilder append(long l) {
    value = value + Long.toPrimitiveString(l);
    return this;
  }

  public StringBuilder append(char c) {
    value = value + Character.toPrimitiveString(c);
    return this;
  }

  public StringBuilder append(char[] str) {
    string s = value;
    for (int i = 0; i < str.length; i++) {
      s = s + Character.toPrimitiveString(str[i]);
    }
    value = s;
    return this;
  }

  // The JDK checks the range as start and end, end being offset + len
  // wrapped to an int; the same test is written here without the sum.
  public StringBuilder append(char[] str, int offset, int len) {
    int length = str.length;
    if (offset < 0 || len < 0 || len > length - offset) {
      int end = (int) ((long) offset + len);
      throw new IndexOutOfBoundsException("start " + offset + ", end " + end + ", length " + length);
    }
    int end = offset + len;
    string s = value;
    for (int i = offset; i < end; i++) {
      s = s + Character.toPrimitiveString(str[i]);
    }
    value = s;
    return this;
  }

  // A null text appends "null", its range checked against those four
  // characters, as the JDK does.
  public StringBuilder append(CharSequence s, int start, int end) {
    if (s == null) {
      return append("null", start, end);
    }
    return append(s.toString(), start, end);
  }

  // Calls on an interface have no body to follow: a String argument, the
  // usual one, reads its text directly.
  public StringBuilder append(String s, int start, int end) {
    String text = s;
    if (text == null) {
      text = new String("null");
    }
    int length = text.value.length;
    if (start < 0 || start > end || end > length) {
      throw new IndexOutOfBoundsException("start " + start + ", end " + end + ", length " + length);
    }
    value = value + text.nativeSubstring(start, end);
    return this;
  }

  public StringBuilder append(boolean b) {
    if (b) {
      value = value + "true";
    } else {
      value = value + "false";
    }
    return this;
  }

  public int length() {
    return value.length;
  }

  public char charAt(int index) {
    if (index < 0 || index >= value.length) {
      throw new StringIndexOutOfBoundsException("index " + index + ", length " + value.length);
    }
    return new String(value).nativeCharAt(index);
  }

  public StringBuilder insert(int offset, String str) {
    if (offset < 0 || offset > value.length) {
      throw new StringIndexOutOfBoundsException("offset " + offset + ", length " + value.length);
    }
    String s = new String(value);
    value = s.nativeSubstring(0, offset) + String.internalToString(str) + s.nativeSubstring(offset, value.length);
    return this;
  }

  public StringBuilder deleteCharAt(int index) {
    if (index < 0 || index >= value.length) {
      throw new StringIndexOutOfBoundsException("index " + index + ", length " + value.length);
    }
    String s = new String(value);
    value = s.nativeSubstring(0, index) + s.nativeSubstring(index + 1, value.length);
    return this;
  }

  public void setCharAt(int index, char ch) {
    if (index < 0 || index >= value.length) {
      throw new StringIndexOutOfBoundsException("index " + index + ", length " + value.length);
    }
    String s = new String(value);
    value = s.nativeSubstring(0, index) + Character.toPrimitiveString(ch) + s.nativeSubstring(index + 1, value.length);
  }

  // A longer text is padded with the character zero.
  public void setLength(int newLength) {
    if (newLength < 0) {
      throw new StringIndexOutOfBoundsException("String index out of range: " + newLength);
    }
    if (newLength <= value.length) {
      value = new String(value).nativeSubstring(0, newLength);
      return;
    }
    while (value.length < newLength) {
      value = value + "\0";
    }
  }

  // A surrogate pair keeps its order when reversed; the model leaves such
  // text out.
  public StringBuilder reverse() {
    String s = new String(value);
    string out = "";
    for (int i = value.length - 1; i >= 0; i--) {
      char c = s.nativeCharAt(i);
      if (c >= '\ud800' && c <= '\udfff') {
        Quillmark.unsupported();
      }
      out = out + Character.toPrimitiveString(c);
    }
    value = out;
    return this;
  }

  public String toString() {
    return new String(value);
  }

  // An end past the text means its end.
  public StringBuilder delete(int start, int end) {
    int count = value.length;
    if (end > count) {
      end = count;
    }
    checkRange(start, end, count);
    String s = new String(value);
    value = s.nativeSubstring(0, start) + s.nativeSubstring(end, count);
    return this;
  }

  public String substring(int start) {
    return substring(start, value.length);
  }

  public String substring(int start, int end) {
    checkRange(start, end, value.length);
    return new String(new String(value).nativeSubstring(start, end));
  }

  public CharSequence subSequence(int start, int end) {
    return substring(start, end);
  }

  private static void checkRange(int start, int end, int length) {
    if (start < 0 || start > end || end > length) {
      throw new StringIndexOutOfBoundsException("start " + start + ", end " + end + ", length " + length);
    }
  }
}
