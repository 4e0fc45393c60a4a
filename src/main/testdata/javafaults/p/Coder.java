package p;

public interface Coder {
  String code(String text) throws Exception;
}
