package p;

public interface TextCoder extends Coder {
  String encode(String value) throws Exception;
}
