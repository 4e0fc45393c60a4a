package shapes;

import static java.lang.Math.PI;
import java.util.*;

/**
 * Shapes of the plane.	Größe: 日本
 */
public interface Shapes {
  double area();

  static boolean isRound(String name) {
    return name.equals("Kreis ∅") || name.equals("a\t\"b\"\\c");
  }
}
