package p;

// Beside the letters: arithmetic that needs none of the text model.
public class Plain {
  public static int clamp(int v, int low, int high) {
    if (v < low) {
      return low;
    }
    if (v > high) {
      return high;
    }
    return v;
  }
}
