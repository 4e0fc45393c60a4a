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
  // value (an object the model did not make) ends the path.
  public final int quillmarkCode() {
    if (code < 0 || code > 5) {
      Quillmark.unsupported();
    }
    return code;
  }

  // The code of a charset name: its canonical name or one of the JDK's usual
  // aliases as written here (upper or lower case); -1 for any other name.
  // The JDK compares names ignoring case and knows more aliases: a name
  // outside this list ends the path. Comparing whole texts keeps a name the
  // test chooses to one branch per known name (ignoring case letter by
  // letter would branch on the case of every letter).
  public static int quillmarkLookup(String name) {
    if (is(name, "UTF-8") || is(name, "utf-8") || is(name, "UTF8") || is(name, "utf8")) {
      return 2;
    }
    if (is(name, "ISO-8859-1") || is(name, "iso-8859-1") || is(name, "ISO8859_1")
        || is(name, "ISO_8859_1") || is(name, "iso_8859_1") || is(name, "8859_1") || is(name, "latin1")) {
      return 1;
    }
    if (is(name, "US-ASCII") || is(name, "us-ascii") || is(name, "ASCII") || is(name, "ascii")) {
      return 0;
    }
    if (is(name, "UTF-16BE") || is(name, "utf-16be") || is(name, "UTF_16BE")) {
      return 3;
    }
    if (is(name, "UTF-16LE") || is(name, "utf-16le") || is(name, "UTF_16LE")) {
      return 4;
    }
    if (is(name, "UTF-16") || is(name, "utf-16") || is(name, "UTF_16")) {
      return 5;
    }
    return -1;
  }

  // A text that starts with the whole name and is as long is the name.
  private static boolean is(String text, String name) {
    return text.length() == name.length() && text.startsWith(name);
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

  public final int hashCode() {
    return name().hashCode();
  }

  // The names differ from each other in upper-case letters, digits and '-'
  // only, so the order ignoring case is the plain order.
  public final int compareTo(Charset that) {
    return name().compareTo(that.name());
  }
}
