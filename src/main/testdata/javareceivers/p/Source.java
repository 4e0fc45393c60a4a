package p;

public abstract class Source<T, C extends Codec, B extends Source<T, C, B>> {
  private C codec;

  public Source() {
    codec = newCodec();
  }

  protected abstract C newCodec();

  protected C getCodec() {
    return codec;
  }
}
