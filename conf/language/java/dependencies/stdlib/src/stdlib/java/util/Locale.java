package java.util;

// A locale of a language, a country and no variant, with the JDK's
// constants. The languages whose codes changed (he, yi, id) depend on a
// system property, variants on compatibility extensions, and letters
// outside ASCII on Unicode's case rules: such a locale ends the path. The
// default locale is the machine's, and the hash is the JDK's own mix: a path
// that reads them is not explored further.
public final class Locale {
  public static final Locale ENGLISH = new Locale("en", "", 0);
  public static final Locale FRENCH = new Locale("fr", "", 0);
  public static final Locale GERMAN = new Locale("de", "", 0);
  public static final Locale ITALIAN = new Locale("it", "", 0);
  public static final Locale JAPANESE = new Locale("ja", "", 0);
  public static final Locale KOREAN = new Locale("ko", "", 0);
  public static final Locale CHINESE = new Locale("zh", "", 0);
  public static final Locale SIMPLIFIED_CHINESE = new Locale("zh", "CN", 0);
  public static final Locale TRADITIONAL_CHINESE = new Locale("zh", "TW", 0);
  public static final Locale FRANCE = new Locale("fr", "FR", 0);
  public static final Locale GERMANY = new Locale("de", "DE", 0);
  public static final Locale ITALY = new Locale("it", "IT", 0);
  public static final Locale JAPAN = new Locale("ja", "JP", 0);
  public static final Locale KOREA = new Locale("ko", "KR", 0);
  public static final Locale UK = new Locale("en", "GB", 0);
  public static final Locale US = new Locale("en", "US", 0);
  public static final Locale CANADA = new Locale("en", "CA", 0);
  public static final Locale CANADA_FRENCH = new Locale("fr", "CA", 0);
  public static final Locale ROOT = new Locale("", "", 0);
  public static final Locale CHINA = SIMPLIFIED_CHINESE;
  public static final Locale PRC = SIMPLIFIED_CHINESE;
  public static final Locale TAIWAN = TRADITIONAL_CHINESE;

  private final String language;
  private final String country;

  public Locale(String language, String country, String variant) {
    if (language == null || country == null || variant == null) {
      throw new NullPointerException();
    }
    if (!variant.isEmpty()) {
      Quillmark.unsupported();
    }
    String lower = asciiCase(language, false);
    if (lower.equals("he") || lower.equals("iw") || lower.equals("yi") || lower.equals("ji") || lower.equals("id")
        || lower.equals("in")) {
      Quillmark.unsupported();
    }
    this.language = lower;
    this.country = asciiCase(country, true);
  }

  // A constant's codes, already in their case.
  private Locale(String language, String country, int constant) {
    this.language = language;
    this.country = country;
  }

  public Locale(String language, String country) {
    this(language, country, "");
  }

  public Locale(String language) {
    this(language, "", "");
  }

  private static String asciiCase(String s, boolean upper) {
    for (int i = 0; i < s.length(); i++) {
      if (s.charAt(i) > 127) {
        Quillmark.unsupported();
      }
    }
    if (upper) {
      return s.toUpperCase();
    }
    return s.toLowerCase();
  }

  public static Locale getDefault() {
    Quillmark.unsupported();
    return null;
  }

  public String getLanguage() {
    return language;
  }

  public String getCountry() {
    return country;
  }

  public String getVariant() {
    return "";
  }

  public String toString() {
    if (country.isEmpty()) {
      return language;
    }
    return language + "_" + country;
  }

  public boolean equals(Object obj) {
    if (this == obj) {
      return true;
    }
    if (!(obj instanceof Locale)) {
      return false;
    }
    Locale other = (Locale) obj;
    return language.equals(other.language) && country.equals(other.country);
  }

  public int hashCode() {
    Quillmark.unsupported();
    return 0;
  }
}
