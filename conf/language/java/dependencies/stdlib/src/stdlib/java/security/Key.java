package java.security;

// A key: its algorithm, the name of its encoding and the encoded bytes.
public interface Key {
  String getAlgorithm();

  String getFormat();

  byte[] getEncoded();
}
