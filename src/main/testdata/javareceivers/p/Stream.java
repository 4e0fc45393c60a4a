package p;
// A method called on a value typed by a type variable: the bound's method;
// the class's other methods keep their tests.

public class Stream<C extends Codec> {
  private final C codec;

  public Stream(final C codec) {
    this.codec = codec;
  }

  public boolean isStrict() {
    return codec.isStrict();
  }

  public static int half(final int x) {
    return x < 0 ? 0 : x / 2;
  }
}
