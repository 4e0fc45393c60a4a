package p;

import java.util.regex.Pattern;

// Patterns fixed in the code: compiled into static fields, and given to the
// text methods as literals.
public class Codes {
  private static final Pattern MAC = Pattern.compile("^MAC");
  private static final Pattern PH_PF = Pattern.compile("^(PH|PF)");
  private static final Pattern EE_IE = Pattern.compile("(EE|IE)$");
  private static final String SALT_CHARACTERS = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  private static final Pattern SALT = Pattern.compile("^[" + SALT_CHARACTERS + "]{2,}$");

  public static String front(String name) {
    String s = PH_PF.matcher(MAC.matcher(name).replaceFirst("MCC")).replaceFirst("FF");
    if (s.equals(name)) {
      return "same";
    }
    return s;
  }

  public static String back(String name) {
    String s = EE_IE.matcher(name).replaceFirst("Y");
    if (s.length() < name.length()) {
      return s;
    }
    return "";
  }

  public static int salt(String salt) {
    if (!SALT.matcher(salt).matches()) {
      throw new IllegalArgumentException("Invalid salt value: " + salt);
    }
    return salt.length();
  }

  public static int code(String s) {
    if (s.matches("\\d{3}-\\d+")) {
      return 1;
    }
    if (Pattern.compile("a.c").matcher(s).find()) {
      return 2;
    }
    return 0;
  }

  public static String squeeze(String s) {
    if (s.length() > 3) {
      return s;
    }
    String t = s.replaceAll("s+", "S");
    if (t.length() < s.length()) {
      return t;
    }
    return "";
  }

  public static int vowel(String s) {
    if (s.length() > 3) {
      return -1;
    }
    String t = s.replaceFirst("[aeiou]", "3");
    if (t.equals(s)) {
      return 0;
    }
    return t.indexOf('3');
  }

  public static int pieces(String s) {
    if (s.length() > 3) {
      return -1;
    }
    String[] parts = s.split(",");
    if (parts.length == 0) {
      return 0;
    }
    if (parts.length == 1) {
      return parts[0].length();
    }
    return 10 + parts.length;
  }

  public static int twice(int x) {
    return x * 2;
  }
}
