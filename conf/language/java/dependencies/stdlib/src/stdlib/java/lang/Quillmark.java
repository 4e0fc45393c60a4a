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

  // The keyed digest (HMAC) of data under key with the digest algorithm
  // numbered as for digest (1 MD5 to 12 SHA3-512; none for MD2 and the
  // SHAKE functions), computed and held to the path's values as digest is.
  // key and data are never null.
  public static native byte[] hmac(int algorithm, byte[] key, byte[] data);

  // Whether text is one of the names of the list, which '|' separates and
  // the path fixes (printable ASCII names). The engine answers it with one
  // equality per name; for a list it cannot read the path ends here.
  public static native boolean textIn(string text, string names);

  // The classification of a char by the JDK's tables: property 0 letter,
  // 1 digit, 2 letter or digit, 3 alphabetic, 4 upper case, 5 lower case,
  // 6 whitespace, 7 space char.
  public static native boolean characterIs(char c, int property);

  // Character.toUpperCase(char) (upper 1) or toLowerCase(char) (upper 0).
  public static native char characterCase(char c, int upper);

  // Whether every character of text converts to upper (lower) case as its
  // own char does, to a character the model's texts hold; textCase is the
  // conversion of such a text.
  public static native boolean textCaseByCharacter(string text, int upper);

  public static native string textCase(string text, int upper);

  // Patterns of java.util.regex, as far as the engine handles them. The
  // engine answers both natives only for a pattern whose text the path fixes
  // and that it handles; for any other the path ends here.
  // regexShape tells what the pattern is: bit 0 "^" at its start, bit 1 "$"
  // at its end, bit 2 a run "c+" of one character class, and from bit 8 up
  // one more than the length every match has (0: matches differ in length).
  public static native int regexShape(string pattern);

  // Whether text lies in the pattern's language: with mode 0 the whole text
  // is a match of the pattern without its anchors, with mode 1 the pattern
  // finds a match in it (where a trailing "$" matches only at the end).
  public static native boolean regexIn(string text, string pattern, int mode);

  // The bounds of the match of a successful matches() (mode 0) or find()
  // (mode 1): the start and end of the whole match, then of each group in
  // turn, -1 for a group that took no part. The engine holds the path to
  // one text the path allows and answers for it; it ends the path where it
  // cannot.
  public static native int[] regexGroups(string text, string pattern, int mode);

  // The shape of a pattern, checked where it is compiled: a null pattern
  // throws as the JDK's does.
  public static int regexShape(String pattern) {
    return regexShape(pattern.value);
  }

  // Whether the text ends with a line terminator, before which the JDK's
  // "$" matches as well: such texts are not modelled for patterns ending in
  // "$".
  private static boolean endsWithLineTerminator(String text) {
    int n = text.value.length;
    if (n == 0) {
      return false;
    }
    char c = text.nativeCharAt(n - 1);
    return c == '\n' || c == '\r' || c == '\u0085' || c == '\u2028' || c == '\u2029';
  }

  public static boolean regexMatches(String pattern, String text) {
    return regexIn(text.value, pattern.value, 0);
  }

  public static int[] regexGroups(String pattern, String text, int mode) {
    return regexGroups(text.value, pattern.value, mode);
  }

  public static boolean regexFind(String pattern, int shape, String text) {
    if ((shape & 2) != 0 && endsWithLineTerminator(text)) {
      unsupported();
    }
    return regexIn(text.value, pattern.value, 1);
  }

  // The text with the first or every match replaced, as the JDK's
  // leftmost, greedy search finds them, where the pattern leaves a match
  // one place or one form: anchored patterns of one length (one place
  // only), a one-character class, and a run of one. Other patterns, and a
  // replacement that names groups or escapes ('$', '\\'), end the path.
  public static String regexReplace(String pattern, int shape, String text, String replacement, boolean all) {
    string p = pattern.value;
    string t = text.value;
    int n = t.length;
    if ((shape & 2) != 0 && endsWithLineTerminator(text)) {
      unsupported();
    }
    // The JDK reads the replacement at the first match only.
    if (replacement == null && !regexIn(t, p, 1)) {
      return text;
    }
    if (replacement.indexOf('\\') >= 0 || replacement.indexOf('$') >= 0) {
      unsupported();
    }
    string r = replacement.value;
    // Plain characters: the text's own search.
    if (!String.hasRegexMetacharacter(pattern)) {
      if (all) {
        return text.replace(pattern, replacement);
      }
      int at = text.indexOf(pattern, 0);
      if (at < 0) {
        return text;
      }
      return new String(text.nativeSubstring(0, at) + r + text.nativeSubstring(at + p.length, n));
    }
    int length = (shape >> 8) - 1;
    boolean atStart = (shape & 1) != 0;
    boolean atEnd = (shape & 2) != 0;
    boolean run = (shape & 4) != 0;
    if (atStart || atEnd) {
      // A match of one length has one place: after "^" it can only begin
      // at 0, before "$" only end at the end; an empty one is not taken.
      if (length <= 0) {
        unsupported();
      }
      if (atStart && atEnd) {
        if (n == length && regexIn(t, p, 0)) {
          return new String(r);
        }
        return text;
      }
      if (atStart) {
        if (n >= length && regexIn(text.nativeSubstring(0, length), p, 0)) {
          return new String(r + text.nativeSubstring(length, n));
        }
        return text;
      }
      if (n >= length && regexIn(text.nativeSubstring(n - length, n), p, 0)) {
        return new String(text.nativeSubstring(0, n - length) + r);
      }
      return text;
    }
    if (length != 1 && !run) {
      unsupported();
    }
    // Every match begins at a character of the class; a run takes all the
    // characters of the class that follow it (a one-character text lies in
    // "c+" just when it lies in c).
    string out = "";
    boolean replaced = false;
    boolean inRun = false;
    for (int i = 0; i < n; i++) {
      string c = text.nativeSubstring(i, i + 1);
      if (regexIn(c, p, 0)) {
        if (!inRun) {
          if (all || !replaced) {
            out = out + r;
            replaced = true;
            inRun = run;
          } else {
            out = out + c;
          }
        }
      } else {
        out = out + c;
        inRun = false;
      }
    }
    if (!replaced) {
      return text;
    }
    return new String(out);
  }

  // The end of the match that begins at i, or -1 where none does: a plain
  // text, a one-character class, or a run of one (which takes every
  // following character of the class, as the JDK's greedy "+" does).
  private static int regexMatchEnd(string p, String text, int i, boolean plain, boolean run) {
    int n = text.value.length;
    if (plain) {
      int end = i + p.length;
      if (end <= n && text.nativeSubstring(i, end) == p) {
        return end;
      }
      return -1;
    }
    if (!regexIn(text.nativeSubstring(i, i + 1), p, 0)) {
      return -1;
    }
    int end = i + 1;
    if (run) {
      while (end < n && regexIn(text.nativeSubstring(end, end + 1), p, 0)) {
        end++;
      }
    }
    return end;
  }

  // The pieces of the text between the matches, as String.split and
  // Pattern.split give them: the whole text where nothing matches; with a
  // positive limit at most that many pieces, the last holding the rest; with
  // limit 0 no empty pieces at the end. Patterns whose matches are a plain
  // text, one character of a class or a run of one; others end the path.
  public static String[] regexSplit(String pattern, int shape, String text, int limit) {
    string p = pattern.value;
    int n = text.value.length;
    boolean plain = !String.hasRegexMetacharacter(pattern);
    boolean run = (shape & 4) != 0;
    int length = (shape >> 8) - 1;
    if ((shape & 3) != 0 || (plain && p.length == 0) || (!plain && !run && length != 1)) {
      unsupported();
    }
    int[] starts = new int[n];
    int[] ends = new int[n];
    int m = 0;
    int i = 0;
    while (i < n && (limit <= 0 || m < limit - 1)) {
      int end = regexMatchEnd(p, text, i, plain, run);
      if (end >= 0) {
        starts[m] = i;
        ends[m] = end;
        m++;
        i = end;
      } else {
        i++;
      }
    }
    if (m == 0) {
      String[] whole = new String[1];
      whole[0] = text;
      return whole;
    }
    int count = m + 1;
    if (limit == 0) {
      boolean empty = true;
      while (count > 0 && empty) {
        int k = count - 1;
        int from = 0;
        if (k > 0) {
          from = ends[k - 1];
        }
        int to = n;
        if (k < m) {
          to = starts[k];
        }
        empty = from == to;
        if (empty) {
          count--;
        }
      }
    }
    String[] out = new String[count];
    int from = 0;
    for (int k = 0; k < count; k++) {
      int to = n;
      if (k < m) {
        to = starts[k];
      }
      out[k] = new String(text.nativeSubstring(from, to));
      if (k < m) {
        from = ends[k];
      }
    }
    return out;
  }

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
