package p;

public class Texts {
  static boolean blank(CharSequence cs) {
    return cs == null || cs.length() == 0;
  }

  public static String orDefault(String s) {
    return blank(s) ? "none" : s;
  }

  public static char firstOr(String s, char d) {
    final CharSequence cs = s;
    return cs.length() > 0 ? cs.charAt(0) : d;
  }

  static int areaOf(Shape shape) {
    return shape.area();
  }

  public static int squareArea(int side) {
    if (side < 0) {
      return -1;
    }
    return areaOf(new Square(side));
  }
}
