package p;

// Declares a local name twice, which javac refuses; quillmark must report it
// and go on with the other files.
public class Dup {
  public static int twice(int x) {
    int y = x;
    int y = x * 2;
    return y;
  }

  // Left out with its file, and says so.
  public static int half(int x) {
    return x / 2;
  }
}
