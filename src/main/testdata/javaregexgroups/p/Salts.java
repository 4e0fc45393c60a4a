package p;

import java.security.SecureRandom;
import java.util.Random;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

public class Salts {
  private static final Pattern SALT = Pattern.compile("^\\$([56])\\$(rounds=(\\d+)\\$)?([a-z0-9]{1,8}).*");

  // The parts of a salt: its kind, its rounds where it names them, and its
  // characters.
  public static String parts(String salt) {
    Matcher m = SALT.matcher(salt);
    if (!m.find()) {
      throw new IllegalArgumentException("Invalid salt: " + salt);
    }
    String rounds = m.group(3);
    String kind = m.group(1);
    if (rounds == null) {
      return kind + ":" + m.group(4);
    }
    return kind + ":" + rounds + ":" + m.group(4) + "@" + m.start(4);
  }

  // The name of a whole-text match, or a default.
  public static String name(String text) {
    Matcher m = Pattern.compile("([a-z]+)-(\\d{1,3})").matcher(text);
    if (m.matches()) {
      return m.group(2) + m.group(1).length();
    }
    return "none";
  }

  // A random source is made on every call, and drawn from only without a
  // salt.
  public static String salted(String salt) {
    return salted(salt, new SecureRandom());
  }

  private static String salted(String salt, Random random) {
    if (salt == null) {
      return "r" + random.nextInt(10);
    }
    return "s" + salt.length();
  }

  // A source as a result: no test can expect one.
  public static Random source(long seed) {
    return new Random(seed);
  }

  public static int clamp(int x) {
    if (x > 100) {
      return 100;
    }
    return x;
  }
}
