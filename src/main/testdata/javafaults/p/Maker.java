package p;

// A builder whose constructor makes its codec through the method its
// subclass implements.
public abstract class Maker {
  private final Codec codec;

  protected Maker() {
    codec = make();
  }

  protected abstract Codec make();

  public static class Plain extends Maker {
    public Plain() {}

    @Override
    protected Codec make() {
      return new Codec.Plain();
    }
  }
}
