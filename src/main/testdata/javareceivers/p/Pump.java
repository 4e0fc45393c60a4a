package p;

public class Pump extends Source<String, Codec, Pump> {
  public Pump() {
    // empty
  }

  @Override
  protected Codec newCodec() {
    return new Codec(true);
  }

  public static boolean strict() {
    return new Pump().getCodec().isStrict();
  }
}
