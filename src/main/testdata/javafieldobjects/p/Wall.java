package p;

// A superclass's method that runs another method on its own receiver, which
// writes the object's part: the caller reads the write back.
public class Wall extends Cell {
  public static int run(int d) {
    if (d != 5) {
      return -1;
    }
    Wall w = new Wall();
    w.relay(d);
    return w.x;
  }
}
