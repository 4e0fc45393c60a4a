package java.lang;

import java.nio.charset.Charset;
import java.util.Locale;
import java.util.regex.Pattern;

// A string holds the model's primitive string of UTF-16 code units.
public final class String implements CharSequence, Comparable<String> {
  string value;

  public String() {
    value = "";
  }

  public String(string value) {
    this.value = value;
  }

  public String(String original) {
    value = original.value;
  }

  public String(char[] value) {
    string s = "";
    for (int i = 0; i < value.length; i++) {
      s = s + Character.toPrimitiveString(value[i]);
    }
    this.value = s;
  }

  public String(char[] value, int offset, int count) {
    int length = value.length;
    if (offset < 0 || count < 0 || offset > length - count) {
      throw new StringIndexOutOfBoundsException("offset " + offset + ", count " + count + ", length " + length);
    }
    string s = "";
    for (int i = offset; i < offset + count; i++) {
      s = s + Character.toPrimitiveString(value[i]);
    }
    this.value = s;
  }

  // The bytes are read first, then the name, as the JDK does.
  public String(byte[] bytes, String charsetName) {
    int n = bytes.length;
    if (charsetName == null) {
      throw new NullPointerException();
    }
    value = decode(bytes, n, charsetCode(charsetName));
  }

  public String(byte[] bytes, Charset charset) {
    int n = bytes.length;
    if (charset == null) {
      throw new NullPointerException();
    }
    value = decode(bytes, n, charset.quillmarkCode());
  }

  native char nativeCharAt(int index);

  native boolean nativeEndsWith(string suffix);

  native boolean nativeIsAsciiWithoutLowerCase();

  native boolean nativeIsAsciiWithoutUpperCase();

  native int nativeIndexOfCharacter(char ch, int fromIndex);

  native int nativeIndexOfString(String str, int fromIndex);

  native string nativeReplace(char oldChar, char newChar);

  native boolean nativeStartsWith(string prefix);

  native string nativeSubstring(int beginIndex, int endIndex);

  public int length() {
    return value.length;
  }

  public boolean isEmpty() {
    return value.length == 0;
  }

  public char charAt(int index) {
    if (index < 0 || index >= value.length) {
      throw new StringIndexOutOfBoundsException(index);
    }
    return nativeCharAt(index);
  }

  // The same object holds the same text: the texts alone decide, without
  // a question about the objects' identity.
  public boolean equals(Object anObject) {
    if (anObject instanceof String) {
      String other = (String) anObject;
      return value == other.value;
    }
    return false;
  }

  // A String argument, the usual one, needs no instance test either.
  public boolean equals(String anotherString) {
    if (anotherString == null) {
      return false;
    }
    return value == anotherString.value;
  }

  public int hashCode() {
    int h = 0;
    for (int i = 0; i < value.length; i++) {
      h = 31 * h + nativeCharAt(i);
    }
    return h;
  }

  public int compareTo(String anotherString) {
    int len1 = value.length;
    int len2 = anotherString.value.length;
    int lim = len1 < len2 ? len1 : len2;
    for (int k = 0; k < lim; k++) {
      char c1 = nativeCharAt(k);
      char c2 = anotherString.nativeCharAt(k);
      if (c1 != c2) {
        return c1 - c2;
      }
    }
    return len1 - len2;
  }

  public boolean startsWith(String prefix) {
    return nativeStartsWith(prefix.value);
  }

  public boolean endsWith(String suffix) {
    return nativeEndsWith(suffix.value);
  }

  public int indexOf(int ch) {
    return indexOf(ch, 0);
  }

  public int indexOf(int ch, int fromIndex) {
    if (fromIndex < 0) {
      fromIndex = 0;
    }
    // The model's strings hold the characters up to U+00FF only (a path
    // that would make another one is refused), so no other one is found.
    if (fromIndex >= value.length || ch < 0 || ch > 0xFF) {
      return -1;
    }
    return nativeIndexOfCharacter((char) ch, fromIndex);
  }

  public int indexOf(String str) {
    return indexOf(str, 0);
  }

  public int indexOf(String str, int fromIndex) {
    int n = str.value.length;
    if (fromIndex < 0) {
      fromIndex = 0;
    }
    if (fromIndex >= value.length) {
      if (n == 0) {
        return value.length;
      }
      return -1;
    }
    return nativeIndexOfString(str, fromIndex);
  }

  public int lastIndexOf(int ch) {
    for (int i = value.length - 1; i >= 0; i--) {
      if (nativeCharAt(i) == ch) {
        return i;
      }
    }
    return -1;
  }

  public int lastIndexOf(String str) {
    int n = str.value.length;
    for (int i = value.length - n; i >= 0; i--) {
      if (nativeSubstring(i, i + n) == str.value) {
        return i;
      }
    }
    return -1;
  }

  public boolean contains(CharSequence s) {
    return indexOf(s.toString(), 0) >= 0;
  }

  // Calls on an interface have no body to follow: a String argument, the
  // usual one, reads its text directly.
  public boolean contains(String s) {
    return indexOf(s, 0) >= 0;
  }

  // Whether two characters are the same letter ignoring case. Letters
  // outside ASCII take the case rules of Unicode, which the model does not
  // know.
  private static boolean sameIgnoringCase(char c1, char c2) {
    if (c1 == c2) {
      return true;
    }
    if (c1 > 127 || c2 > 127) {
      Quillmark.unsupported();
    }
    if (c1 >= 'a' && c1 <= 'z') {
      c1 = (char) (c1 - 32);
    }
    if (c2 >= 'a' && c2 <= 'z') {
      c2 = (char) (c2 - 32);
    }
    return c1 == c2;
  }

  public boolean equalsIgnoreCase(String anotherString) {
    if (anotherString == null || anotherString.value.length != value.length) {
      return false;
    }
    for (int i = 0; i < value.length; i++) {
      char c1 = nativeCharAt(i);
      char c2 = anotherString.nativeCharAt(i);
      if (!sameIgnoringCase(c1, c2)) {
        return false;
      }
    }
    return true;
  }

  public char[] toCharArray() {
    char[] out = new char[value.length];
    for (int i = 0; i < value.length; i++) {
      out[i] = nativeCharAt(i);
    }
    return out;
  }

  public String substring(int beginIndex) {
    return substring(beginIndex, value.length);
  }

  public String substring(int beginIndex, int endIndex) {
    int length = value.length;
    if (beginIndex < 0 || beginIndex > endIndex || endIndex > length) {
      throw new StringIndexOutOfBoundsException(
          "begin " + beginIndex + ", end " + endIndex + ", length " + length);
    }
    return new String(nativeSubstring(beginIndex, endIndex));
  }

  public CharSequence subSequence(int beginIndex, int endIndex) {
    return substring(beginIndex, endIndex);
  }

  public String replace(char oldChar, char newChar) {
    // A character above U+00FF is in none of the model's strings, and none
    // can be made with one.
    if (oldChar > 0xFF) {
      return this;
    }
    if (newChar > 0xFF) {
      if (indexOf(oldChar) >= 0) {
        Quillmark.unsupported();
      }
      return this;
    }
    return new String(nativeReplace(oldChar, newChar));
  }

  // Calls on an interface have no body to follow: String arguments, the
  // usual ones, take the overload below.
  public String replace(CharSequence target, CharSequence replacement) {
    return replace(target.toString(), replacement.toString());
  }

  public String replace(String target, String replacement) {
    int targetLength = target.value.length;
    int replacementLength = replacement.value.length;
    if (targetLength == 1 && replacementLength == 1) {
      return replace(target.nativeCharAt(0), replacement.nativeCharAt(0));
    }
    if (targetLength == 0) {
      // The replacement goes before every character and at the end.
      string out = replacement.value;
      for (int i = 0; i < value.length; i++) {
        out = out + nativeSubstring(i, i + 1) + replacement.value;
      }
      return new String(out);
    }
    int at = indexOf(target, 0);
    if (at < 0) {
      return this;
    }
    string out = "";
    int from = 0;
    while (at >= 0) {
      out = out + nativeSubstring(from, at) + replacement.value;
      from = at + targetLength;
      at = indexOf(target, from);
    }
    return new String(out + nativeSubstring(from, value.length));
  }

  // Whether a pattern has a character a regular expression reads as more
  // than itself.
  static boolean hasRegexMetacharacter(String regex) {
    for (int i = 0; i < regex.value.length; i++) {
      char c = regex.nativeCharAt(i);
      if (c == '\\' || c == '^' || c == '$' || c == '.' || c == '|' || c == '?' || c == '*' || c == '+'
          || c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}') {
        return true;
      }
    }
    return false;
  }

  public boolean matches(String regex) {
    return Pattern.matches(regex, this);
  }

  // A pattern of plain characters matches just its text, and a replacement
  // without '\\' or '$' stands for itself: that is a plain replace, which
  // needs no pattern. Other patterns go through the pattern's matcher.
  public String replaceAll(String regex, String replacement) {
    // A null pattern fails on its dereference, as in the JDK.
    if (!hasRegexMetacharacter(regex) && replacement != null && replacement.indexOf('\\') < 0
        && replacement.indexOf('$') < 0) {
      return replace(regex, replacement);
    }
    return Pattern.compile(regex).matcher(this).replaceAll(replacement);
  }

  public String[] split(String regex) {
    return split(regex, 0);
  }

  public String[] split(String regex, int limit) {
    return Pattern.compile(regex).split(this, limit);
  }

  public String replaceFirst(String regex, String replacement) {
    return Pattern.compile(regex).matcher(this).replaceFirst(replacement);
  }

  public String concat(String str) {
    return new String(value + str.value);
  }

  // Text without blanks at its ends, the usual case, is itself (as the JDK
  // gives it), decided without walking the text.
  public String trim() {
    int len = value.length;
    if (len == 0 || (nativeCharAt(0) > ' ' && nativeCharAt(len - 1) > ' ')) {
      return this;
    }
    int st = 0;
    while (st < len && nativeCharAt(st) <= ' ') {
      st++;
    }
    while (st < len && nativeCharAt(len - 1) <= ' ') {
      len--;
    }
    if (st > 0 || len < value.length) {
      return new String(nativeSubstring(st, len));
    }
    return this;
  }

  // Each character converts by its own char mapping, without a walk over
  // the text; a text holding a character that converts otherwise (U+00DF to
  // "SS") or to one beyond the model's texts ends the path as unsupported.
  public String toUpperCase() {
    // Text the conversion leaves as it is is itself, as the JDK gives it,
    // decided without walking the text.
    if (nativeIsAsciiWithoutLowerCase()) {
      return this;
    }
    if (!Quillmark.textCaseByCharacter(value, 1)) {
      Quillmark.unsupported();
    }
    return new String(Quillmark.textCase(value, 1));
  }

  public String toLowerCase() {
    if (nativeIsAsciiWithoutUpperCase()) {
      return this;
    }
    if (!Quillmark.textCaseByCharacter(value, 0)) {
      Quillmark.unsupported();
    }
    return new String(Quillmark.textCase(value, 0));
  }

  // Outside Turkish and Azeri an ASCII letter takes the same case in every
  // locale; in those two an i or I takes a letter above U+00FF.
  public String toUpperCase(Locale locale) {
    if (locale == null) {
      throw new NullPointerException();
    }
    String language = locale.getLanguage();
    if ((language.equals("tr") || language.equals("az")) && indexOf('i') >= 0) {
      Quillmark.unsupported();
    }
    return toUpperCase();
  }

  public String toLowerCase(Locale locale) {
    if (locale == null) {
      throw new NullPointerException();
    }
    String language = locale.getLanguage();
    if ((language.equals("tr") || language.equals("az")) && indexOf('I') >= 0) {
      Quillmark.unsupported();
    }
    return toLowerCase();
  }

  public String toString() {
    return this;
  }

  public static String valueOf(Object obj) {
    return new String(internalToString(obj));
  }

  public static String valueOf(boolean b) {
    if (b) {
      return new String("true");
    }
    return new String("false");
  }

  public static String valueOf(char[] data) {
    return new String(data);
  }

  public static String valueOf(char c) {
    return new String(Character.toPrimitiveString(c));
  }

  public static String valueOf(int i) {
    return new String(Integer.toPrimitiveString(i));
  }

  public static String valueOf(long l) {
    return new String(Long.toPrimitiveString(l));
  }

  // The text of an operand of a string concatenation: "null" for null.
  static string internalToString(Object o) {
    if (o == null) {
      return "null";
    }
    String s = o.toString();
    if (s == null) {
      return "null";
    }
    return s.value;
  }

  // The same for a String operand, without Object's toString: a call is
  // bound to the method of the receiver's declared type.
  static string internalToString(String s) {
    if (s == null) {
      return "null";
    }
    return s.value;
  }

  // A boxed operand reads as its own class's text, as a String operand does.
  static string internalToString(Boolean o) {
    if (o == null) {
      return "null";
    }
    return o.toString().value;
  }

  static string internalToString(Character o) {
    if (o == null) {
      return "null";
    }
    return o.toString().value;
  }

  static string internalToString(Byte o) {
    if (o == null) {
      return "null";
    }
    return o.toString().value;
  }

  static string internalToString(Short o) {
    if (o == null) {
      return "null";
    }
    return o.toString().value;
  }

  static string internalToString(Integer o) {
    if (o == null) {
      return "null";
    }
    return o.toString().value;
  }

  static string internalToString(Long o) {
    if (o == null) {
      return "null";
    }
    return o.toString().value;
  }

  String internalConcat(Object o) {
    return new String(value + internalToString(o));
  }

  String internalConcat(Boolean o) {
    return new String(value + internalToString(o));
  }

  String internalConcat(Character o) {
    return new String(value + internalToString(o));
  }

  String internalConcat(Byte o) {
    return new String(value + internalToString(o));
  }

  String internalConcat(Short o) {
    return new String(value + internalToString(o));
  }

  String internalConcat(Integer o) {
    return new String(value + internalToString(o));
  }

  String internalConcat(Long o) {
    return new String(value + internalToString(o));
  }

  String internalConcat(String s) {
    return new String(value + internalToString(s));
  }

  String internalConcat(string s) {
    return new String(value + s);
  }

  String internalConcat(char c) {
    return new String(value + Character.toPrimitiveString(c));
  }

  String internalConcat(boolean b) {
    if (b) {
      return new String(value + "true");
    }
    return new String(value + "false");
  }

  public boolean regionMatches(int toffset, String other, int ooffset, int len) {
    int otherLength = other.value.length;
    if (ooffset < 0 || toffset < 0 || (long) toffset > (long) value.length - (long) len
        || (long) ooffset > (long) otherLength - (long) len) {
      return false;
    }
    if (len <= 0) {
      return true;
    }
    return nativeSubstring(toffset, toffset + len) == other.nativeSubstring(ooffset, ooffset + len);
  }

  public boolean regionMatches(boolean ignoreCase, int toffset, String other, int ooffset, int len) {
    if (!ignoreCase) {
      return regionMatches(toffset, other, ooffset, len);
    }
    if (ooffset < 0 || toffset < 0 || (long) toffset > (long) value.length - (long) len
        || (long) ooffset > (long) other.value.length - (long) len) {
      return false;
    }
    for (int i = 0; i < len; i++) {
      char c1 = nativeCharAt(toffset + i);
      char c2 = other.nativeCharAt(ooffset + i);
      if (!sameIgnoringCase(c1, c2)) {
        return false;
      }
    }
    return true;
  }

  public byte[] getBytes(String charsetName) {
    if (charsetName == null) {
      throw new NullPointerException();
    }
    return encode(charsetCode(charsetName));
  }

  public byte[] getBytes(Charset charset) {
    if (charset == null) {
      throw new NullPointerException();
    }
    return encode(charset.quillmarkCode());
  }

  // The standard charsets by their names and the JDK's aliases in any case
  // (the codes of the Charset model). Any other name (another charset, or
  // none) ends the path.
  private static int charsetCode(String name) {
    int code = Charset.quillmarkLookup(name);
    if (code < 0) {
      Quillmark.unsupported();
    }
    return code;
  }

  // A character US-ASCII cannot hold is written as '?'. UTF-16 writes its
  // byte-order mark before the first character, big-endian.
  private byte[] encode(int charset) {
    int n = value.length;
    if (charset >= 3) {
      return encodeUtf16(charset, n);
    }
    int size = n;
    if (charset == 2) {
      size = 0;
      for (int i = 0; i < n; i++) {
        char c = nativeCharAt(i);
        if (c > 0xff) {
          Quillmark.unsupported();
        }
        if (c < 0x80) {
          size = size + 1;
        } else {
          size = size + 2;
        }
      }
    }
    byte[] out = new byte[size];
    int at = 0;
    for (int i = 0; i < n; i++) {
      char c = nativeCharAt(i);
      if (c > 0xff) {
        Quillmark.unsupported();
      }
      if (c < 0x80) {
        out[at] = (byte) c;
        at = at + 1;
      } else if (charset == 0) {
        out[at] = (byte) '?';
        at = at + 1;
      } else if (charset == 1) {
        out[at] = (byte) c;
        at = at + 1;
      } else {
        out[at] = (byte) (0xc0 | (c >> 6));
        out[at + 1] = (byte) (0x80 | (c & 0x3f));
        at = at + 2;
      }
    }
    return out;
  }

  private byte[] encodeUtf16(int charset, int n) {
    int at = 0;
    if (charset == 5 && n > 0) {
      at = 2;
    }
    byte[] out = new byte[at + 2 * n];
    if (at == 2) {
      out[0] = (byte) -2;
      out[1] = (byte) -1;
    }
    int low = charset == 4 ? 0 : 1;
    for (int i = 0; i < n; i++) {
      char c = nativeCharAt(i);
      if (c > 0xff) {
        Quillmark.unsupported();
      }
      out[at + low] = (byte) c;
      at = at + 2;
    }
    return out;
  }

  // A byte the charset does not map, or a UTF-8 sequence that is malformed
  // or stands for a character above U+00FF, decodes to a character the model
  // does not hold: the path ends there.
  private static string decode(byte[] bytes, int n, int charset) {
    if (charset >= 3) {
      return decodeUtf16(bytes, n, charset);
    }
    string s = "";
    int i = 0;
    while (i < n) {
      int b = bytes[i];
      if (b >= 0) {
        s = s + Character.toPrimitiveString((char) b);
        i = i + 1;
      } else if (charset == 1) {
        s = s + Character.toPrimitiveString((char) (b & 0xff));
        i = i + 1;
      } else if (charset == 2 && (b == -62 || b == -61) && i + 1 < n && (bytes[i + 1] & 0xc0) == 0x80) {
        s = s + Character.toPrimitiveString((char) (((b & 0x1f) << 6) | (bytes[i + 1] & 0x3f)));
        i = i + 2;
      } else {
        Quillmark.unsupported();
        return s;
      }
    }
    return s;
  }

  // UTF-16 reads a leading byte-order mark (and drops it), else it reads
  // big-endian. A lone last byte decodes to U+FFFD, and a pair whose high
  // byte is not zero to a character above U+00FF: the path ends there.
  private static string decodeUtf16(byte[] bytes, int n, int charset) {
    if (n % 2 != 0) {
      Quillmark.unsupported();
    }
    int i = 0;
    int high = charset == 4 ? 1 : 0;
    if (charset == 5 && n >= 2) {
      if (bytes[0] == (byte) -2 && bytes[1] == (byte) -1) {
        i = 2;
      } else if (bytes[0] == (byte) -1 && bytes[1] == (byte) -2) {
        i = 2;
        high = 1;
      }
    }
    string s = "";
    while (i < n) {
      if (bytes[i + high] != 0) {
        Quillmark.unsupported();
      }
      s = s + Character.toPrimitiveString((char) (bytes[i + 1 - high] & 0xff));
      i = i + 2;
    }
    return s;
  }
}
