package p;

public interface Coder {
  Object encode(Object value) throws Exception;
}
