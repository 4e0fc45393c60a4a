package java.lang;

public final class StringBuilder implements CharSequence {
  private string value;

  public StringBuilder() {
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
}
