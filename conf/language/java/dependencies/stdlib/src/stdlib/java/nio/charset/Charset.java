package java.nio.charset;

// The standard charsets, one object each as in the JDK, told apart by a
// code: 0 US-ASCII, 1 ISO-8859-1, 2 UTF-8, 3 UTF-16BE, 4 UTF-16LE, 5 UTF-16.
// The JDK's other charsets, the machine's default one and the ones a
// program defines are not known: a path that needs one ends there.
public class Charset implements Comparable<Charset> {
  private final int code;

  Charset(int code) {
    this.code = code;
  }

  // The code of a standard charset, for the String model's bytes; any other
  // value (a charset the test would have to make) ends the path.
  public final int quillmarkCode() {
    if (code < 0 || code > 5) {
      Quillmark.unsupported();
    }
    return code;
  }

  // The code of a charset name: its canonical name or one of the JDK's usual
  // aliases as written here (upper or lower case); -1 for any other name.
  // The JDK compares names ignoring case and knows more aliases: a name
  // outside this list ends the path. Each charset's names are one test of
  // the engine's, so a name the test chooses costs one branch per charset
  // (comparing names one by one, or letters ignoring case, would branch on
  // each).
  public static int quillmarkLookup(String name) {
    string n = name.value;
    if (Quillmark.textIn(n, "UTF-8|utf-8|UTF8|utf8")) {
      return 2;
    }
    if (Quillmark.textIn(n, "ISO-8859-1|iso-8859-1|ISO8859_1|ISO_8859_1|iso_8859_1|8859_1|latin1")) {
      return 1;
    }
    if (Quillmark.textIn(n, "US-ASCII|us-ascii|ASCII|ascii")) {
      return 0;
    }
    if (Quillmark.textIn(n, "UTF-16BE|utf-16be|UTF_16BE")) {
      return 3;
    }
    if (Quillmark.textIn(n, "UTF-16LE|utf-16le|UTF_16LE")) {
      return 4;
    }
    if (Quillmark.textIn(n, "UTF-16|utf-16|UTF_16")) {
      return 5;
    }
    return -1;
  }

  private static Charset standard(int code) {
    if (code == 0) {
      return StandardCharsets.US_ASCII;
    }
    if (code == 1) {
      return StandardCharsets.ISO_8859_1;
    }
    if (code == 2) {
      return StandardCharsets.UTF_8;
    }
    if (code == 3) {
      return StandardCharsets.UTF_16BE;
    }
    if (code == 4) {
      return StandardCharsets.UTF_16LE;
    }
    return StandardCharsets.UTF_16;
  }

  // Another name may be another charset of the JDK, or one it refuses.
  public static Charset forName(String charsetName) {
    if (charsetName == null) {
      throw new IllegalArgumentException("Null charset name");
    }
    int found = quillmarkLookup(charsetName);
    if (found < 0) {
      Quillmark.unsupported();
    }
    return standard(found);
  }

  public static boolean isSupported(String charsetName) {
    if (charsetName == null) {
      throw new IllegalArgumentException("Null charset name");
    }
    if (quillmarkLookup(charsetName) < 0) {
      Quillmark.unsupported();
    }
    return true;
  }

  // The machine's own charset.
  public static Charset defaultCharset() {
    Quillmark.unsupported();
    return null;
  }

  public final String name() {
    int c = quillmarkCode();
    if (c == 0) {
      return "US-ASCII";
    }
    if (c == 1) {
      return "ISO-8859-1";
    }
    if (c == 2) {
      return "UTF-8";
    }
    if (c == 3) {
      return "UTF-16BE";
    }
    if (c == 4) {
      return "UTF-16LE";
    }
    return "UTF-16";
  }

  public String displayName() {
    return name();
  }

  public final boolean isRegistered() {
    quillmarkCode();
    return true;
  }

  public boolean canEncode() {
    quillmarkCode();
    return true;
  }

  public final String toString() {
    return name();
  }

  public final boolean equals(Object ob) {
    if (this == ob) {
      return true;
    }
    if (!(ob instanceof Charset)) {
      return false;
    }
    return quillmarkCode() == ((Charset) ob).quillmarkCode();
  }

  // The hash of the canonical name, as the JDK's.
  public final int hashCode() {
    int c = quillmarkCode();
    if (c == 0) {
      return -185735358;
    }
    if (c == 1) {
      return 2027158704;
    }
    if (c == 2) {
      return 81070450;
    }
    if (c == 3) {
      return 1398001070;
    }
    if (c == 4) {
      return 1398001380;
    }
    return -1781783509;
  }

  // The names differ from each other in upper-case letters, digits and '-'
  // only, so the order ignoring case is the plain order.
  public final int compareTo(Charset that) {
    return name().compareTo(that.name());
  }
}
