package com.example.shapes;

public class Areas {
  public static int total(Shape a, Shape b) {
    return a.area() + b.area();
  }

  public static String compare(Shape a, Shape b) {
    int x = a.area();
    int y = b.area();
    if (x > y) {
      return "larger";
    } else if (x < y) {
      return "smaller";
    }
    return "same";
  }

  public static boolean fits(Shape s, int limit) {
    return s.area() <= limit;
  }
}
