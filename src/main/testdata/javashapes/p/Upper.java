package p;

// Its encode(String) calls a library method the model lacks.
public class Upper extends AbstractTextCoder {
  @Override
  public String encode(String value) {
    return value.intern();
  }

  public int length(String value) {
    return value == null ? 0 : value.length();
  }
}
