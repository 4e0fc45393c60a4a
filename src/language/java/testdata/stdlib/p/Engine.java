package p;

import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.Arrays;
import java.util.BitSet;
import java.util.Locale;
import java.util.Objects;

// Each method calls modelled members of the standard library on its inputs.
// The tests found for some of them are also written as one JUnit class and
// run by the JDK.
class Engine {
  static int substringLength(int begin, int end) {
    return "abcde".substring(begin, end).length();
  }

  static int charAt(int index) {
    return "abc".charAt(index);
  }

  static int firstCode(String s) {
    if (s == null || s.isEmpty()) {
      return -1;
    }
    return s.charAt(0);
  }

  static int parseMinimum() {
    return Integer.parseInt("-2147483648");
  }

  // A negative product that fits: no overflow.
  static int timesTen() {
    int r = -214748364;
    return r * 10;
  }

  static int addExact(int a) {
    return Math.addExact(a, 1);
  }

  static int floorMod(int a, int b) {
    return Math.floorMod(a, b);
  }

  static int reversedLength(int a) {
    return new StringBuilder().append(a).append('x').reverse().length();
  }

  static int copyOfLength(int length) {
    int[] a = {1, 2, 3};
    return Arrays.copyOf(a, length).length;
  }

  static boolean sameArrays(int x) {
    int[] a = {1, x};
    int[] b = {1, 2};
    return Arrays.equals(a, b);
  }

  static int caught(int a) {
    try {
      if (a < 0) {
        throw new IllegalArgumentException("negative");
      }
      return a;
    } catch (IllegalArgumentException e) {
      return -1;
    }
  }

  // A String held as an Object stays the String it is.
  static boolean heldAsObject() {
    Object o = "abc";
    return o == null;
  }

  static boolean withCause() {
    Throwable t = new RuntimeException("outer", new IllegalStateException("inner"));
    return t == null;
  }

  static String substring() {
    return "abc".substring(1, 2);
  }

  static char charAtPastTheEnd() {
    return "abc".charAt(5);
  }

  static int parseTooLarge() {
    return Integer.parseInt("2147483648");
  }

  static int parseSignOnly() {
    return Integer.parseInt("+");
  }

  static int addExactOverflow() {
    return Math.addExact(Integer.MAX_VALUE, 1);
  }

  static int floorModNegative() {
    return Math.floorMod(-7, 3);
  }

  static String reversed() {
    return new StringBuilder().append(1).append('x').reverse().toString();
  }

  static int[] copyOf() {
    int[] a = {1, 2, 3};
    return Arrays.copyOf(a, 5);
  }

  static int copyOfNegative() {
    int[] a = {1, 2, 3};
    return Arrays.copyOf(a, -1).length;
  }

  static boolean sameBoxes(Integer a, Integer b) {
    return Objects.equals(a, b);
  }

  // Two distinct boxes of one value are equal.
  static int sameValues(Integer a, Integer b) {
    if (a == null || b == null) {
      return -1;
    }
    if (Objects.equals(a, b)) {
      return 1;
    }
    return 0;
  }

  static boolean sameText(String a, String b) {
    return Objects.equals(a, b);
  }

  static String boxedText(Integer i, Character c) {
    if (i == null || c == null) {
      return "i=" + i;
    }
    return "i=" + i + ", c=" + c;
  }

  static int rethrown(int a) {
    try {
      if (a < 0) {
        throw new IllegalArgumentException("negative");
      }
      return a;
    } catch (IllegalArgumentException e) {
      throw e;
    }
  }

  // An integer division by zero throws ArithmeticException, which a handler
  // of the method catches.
  static int quotientOrZero(int a, int b) {
    try {
      return a / b;
    } catch (ArithmeticException e) {
      return 0;
    }
  }

  static int remainderOrMinusOne(int a, int b) {
    try {
      return a % b;
    } catch (RuntimeException e) {
      return -1;
    }
  }

  static int quotient(int a, int b) {
    return a / b;
  }

  // The caught exception carries the JVM's message.
  static int divisionMessageLength(int a, int b) {
    try {
      return a / b;
    } catch (ArithmeticException e) {
      return e.getMessage().length();
    }
  }

  // A multi-catch whose variable is passed on as its common superclass.
  static int either(int a) {
    try {
      if (a < 0) {
        throw new ArithmeticException("negative");
      }
      if (a == 0) {
        throw new NullPointerException("zero");
      }
      if (a > 100) {
        throw new IllegalArgumentException("large");
      }
      return a;
    } catch (ArithmeticException | NullPointerException e) {
      return weight(e);
    }
  }

  static int weight(RuntimeException e) {
    if (e == null) {
      return 0;
    }
    return -1;
  }

  // A division by zero caught by a multi-catch.
  static int quotientOrMinusOne(int a, int b) {
    try {
      return a / b;
    } catch (IllegalStateException | ArithmeticException e) {
      return -1;
    }
  }

  // A multi-catch rethrows the object it caught, of its own class.
  static int rethrownEither(int a) {
    try {
      if (a < 0) {
        throw new IllegalArgumentException("negative");
      }
      if (a == 0) {
        throw new IllegalStateException("zero");
      }
      return a;
    } catch (IllegalArgumentException | IllegalStateException e) {
      throw e;
    }
  }

  static boolean containsText(String s) {
    return s.contains("ab");
  }

  static boolean sameIgnoringCase(boolean upper) {
    return "aB1".equalsIgnoreCase(upper ? "AB1" : "Ab2");
  }

  static char[] characters() {
    return "ab".toCharArray();
  }

  static String inserted(int at) {
    return new StringBuilder("abc").insert(at, "x").toString();
  }

  static String deleted(int at) {
    return new StringBuilder("abc").deleteCharAt(at).toString();
  }

  static String replacedCharacter(int at) {
    StringBuilder b = new StringBuilder("abc");
    b.setCharAt(at, 'z');
    return b.toString();
  }

  static String lengthSet(int n) {
    if (n > 5) {
      return "";
    }
    StringBuilder b = new StringBuilder("abc");
    b.setLength(n);
    return b.toString();
  }

  static int[] sorted(int a, int b, int c) {
    int[] x = {a, b, c};
    Arrays.sort(x);
    return x;
  }

  static String sortedLetters(String s) {
    char[] c = s.toCharArray();
    Arrays.sort(c);
    return new String(c) + String.valueOf(c).length();
  }

  static int digitOf(char c, int radix) {
    return Character.digit(c, radix);
  }

  static char digitCharacter(int digit, int radix) {
    return Character.forDigit(digit, radix);
  }

  static String builderDeleted(int start, int end) {
    return new StringBuilder(8).append("abcd").delete(start, end).toString();
  }

  static String builderPart(int start, int end) {
    StringBuilder b = new StringBuilder(-start);
    b.append("xyz");
    return b.substring(start) + b.substring(start, end);
  }

  static boolean regionSame(String other, int offset, int length) {
    return "Hello".regionMatches(1, other, offset, length);
  }

  static boolean regionSameIgnoringCase(String other, int length) {
    return "HeLLo".regionMatches(true, 1, other, 0, length);
  }

  static byte[] encoded(boolean latin) throws java.io.UnsupportedEncodingException {
    String s = "a\u00e9";
    return s.getBytes(latin ? "ISO-8859-1" : "utf-8");
  }

  static byte[] encodedAscii(String s) throws java.io.UnsupportedEncodingException {
    return s.getBytes("US-ASCII");
  }

  static String decoded(byte[] bytes) throws java.io.UnsupportedEncodingException {
    if (bytes.length > 3) {
      return "";
    }
    return new String(bytes, "UTF-8");
  }

  static String fromCharacters(int offset, int count) {
    return new String(new char[] {'a', 'b', 'c'}, offset, count);
  }

  static String listed(int[] a, boolean[] b) {
    return Arrays.toString(a) + Arrays.toString(b);
  }

  static String listedBytes(byte[] a) {
    if (a != null && a.length > 2) {
      return "";
    }
    char[] q = {'q'};
    return Arrays.toString(a) + Arrays.toString(q);
  }

  // Fixed texts: the casing of a text the solver picks takes a branch per
  // character, far more than this row needs.
  static String localeCased(int pick) {
    String s = pick == 0 ? "ab" : "Xy";
    Locale l = pick == 0 ? Locale.ENGLISH : Locale.ROOT;
    return s.toUpperCase(l) + s.toLowerCase(Locale.ROOT) + l.getLanguage();
  }

  // A character above U+00FF is in none of the model's strings.
  static int wideCharacterSearch(char c) {
    String s = "x1";
    if (c > 300) {
      return s.indexOf(c) * 10 + s.replace(c, 'y').length() + s.indexOf('\u20ac');
    }
    return s.replace('1', 'z').indexOf(c);
  }

  // A negative size or index throws; a bit past the end reads false.
  static boolean bitRead(int size, int set, int read) {
    BitSet bits = new BitSet(size < 0 ? size : 8);
    if (set >= 0 && set < 8 || set < -1) {
      bits.set(set);
    }
    return bits.get(read);
  }

  // Setting past the words grows the set; clearing and copies follow.
  static int bitCounts(boolean clearFirst, int cleared) {
    BitSet bits = new BitSet();
    bits.set(3);
    bits.set(260, true);
    bits.set(5, false);
    if (clearFirst) {
      bits.clear(cleared);
    }
    BitSet copy = (BitSet) bits.clone();
    bits.clear();
    return (copy.get(3) ? 1 : 0) + (copy.get(260) ? 10 : 0) + (copy.get(261) ? 100 : 0) + (bits.isEmpty() ? 1000 : 0)
        + (copy.isEmpty() ? 10000 : 0);
  }

  // Null checks give back what they checked.
  static int checkedLength(byte[] data, boolean named) {
    return (named ? Objects.requireNonNull(data, "data") : Objects.requireNonNull(data)).length;
  }

  static String checkedText(String s) {
    return Objects.requireNonNull(s, "text") + "!";
  }

  // Only the bounds of the part are checked here.
  static boolean partTaken(int start, int end) {
    "abcde".subSequence(start, end);
    new StringBuilder("ab").subSequence(end, start);
    return true;
  }

  static Charset standardCharset(int which) {
    if (which == 0) {
      return StandardCharsets.US_ASCII;
    }
    if (which == 1) {
      return StandardCharsets.ISO_8859_1;
    }
    if (which == 2) {
      return StandardCharsets.UTF_8;
    }
    if (which == 3) {
      return StandardCharsets.UTF_16BE;
    }
    if (which == 4) {
      return StandardCharsets.UTF_16LE;
    }
    return StandardCharsets.UTF_16;
  }

  // The bytes of a text with a character above U+007F in each standard charset.
  static byte[] charsetBytes(int which) {
    String s = "a\u00e9";
    if (which == 0) {
      return s.getBytes(StandardCharsets.US_ASCII);
    }
    if (which == 1) {
      return s.getBytes(StandardCharsets.ISO_8859_1);
    }
    if (which == 2) {
      return s.getBytes(StandardCharsets.UTF_8);
    }
    if (which == 3) {
      return s.getBytes(StandardCharsets.UTF_16BE);
    }
    if (which == 4) {
      return s.getBytes(StandardCharsets.UTF_16LE);
    }
    return s.getBytes(StandardCharsets.UTF_16);
  }

  // Bytes whose text in each charset the model holds (no U+FFFD, nothing
  // above U+00FF).
  static String charsetText(byte b, int which) {
    byte x = 120;
    byte zero = 0;
    if (which == 0) {
      return new String(new byte[] {b, x}, StandardCharsets.ISO_8859_1);
    }
    if (which == 1) {
      if (b < 0) {
        return "";
      }
      return new String(new byte[] {x, b}, StandardCharsets.US_ASCII);
    }
    if (which == 2) {
      if ((b & 0xc0) != 0x80) {
        return "";
      }
      byte lead = -61;
      return new String(new byte[] {lead, b}, StandardCharsets.UTF_8);
    }
    if (which == 3) {
      return new String(new byte[] {zero, b}, StandardCharsets.UTF_16BE);
    }
    if (which == 4) {
      return new String(new byte[] {b, zero}, StandardCharsets.UTF_16LE);
    }
    if (which == 5) {
      byte ff = -1;
      byte fe = -2;
      return new String(new byte[] {ff, fe, b, zero}, StandardCharsets.UTF_16);
    }
    return new String(new byte[] {zero, b}, StandardCharsets.UTF_16);
  }

  // Names the lookup knows: canonical ones and aliases, in either case.
  static String charsetNamed(int which) {
    String name = which == 0 ? "us-ascii" : which == 1 ? "latin1" : which == 2 ? "UTF8" : "utf-16be";
    Charset c = Charset.forName(name);
    Charset s = standardCharset(which == 3 ? 5 : which);
    return c.name() + c.equals(s) + (c == s) + c.hashCode();
  }

  // A charset given by the test is written as the JDK's constant.
  static Charset charsetKept(Charset c) {
    return c != null ? c : StandardCharsets.UTF_16;
  }

  // Names of both tables, in both letter cases, with their digests' lengths.
  static long digestLengths() {
    try {
      long n = MessageDigest.getInstance("MD2").getDigestLength();
      n = n * 100 + MessageDigest.getInstance("sha-1").getDigestLength();
      n = n * 100 + MessageDigest.getInstance("SHA384").getDigestLength();
      n = n * 100 + MessageDigest.getInstance("SHA-512/224").getDigestLength();
      n = n * 100 + MessageDigest.getInstance("sha3-512").getDigestLength();
      return n * 100 + MessageDigest.getInstance("SHAKE128").getDigestLength();
    } catch (NoSuchAlgorithmException e) {
      return -1;
    }
  }

  // A digest given by the test is made by the JDK's factory, and digests are
  // compared by their text: a name of the table, a name no spelling of a
  // known one can be, and null.
  static MessageDigest digestOr(int which, MessageDigest fallback) {
    String name = null;
    if (which == 0) {
      name = "sha-256";
    } else if (which == 1) {
      name = "MD";
    }
    try {
      return MessageDigest.getInstance(name);
    } catch (NoSuchAlgorithmException e) {
      return fallback;
    }
  }
}
