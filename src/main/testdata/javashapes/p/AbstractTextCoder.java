package p;

public abstract class AbstractTextCoder implements TextCoder {
  @Override
  public Object encode(Object value) throws Exception {
    if (!(value instanceof String)) {
      throw new Exception("not a string");
    }
    return encode((String) value);
  }
}
