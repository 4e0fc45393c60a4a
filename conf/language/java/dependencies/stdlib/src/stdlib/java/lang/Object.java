package java.lang;

public class Object {
  public Object() {
  }

  public boolean equals(Object obj) {
    return this == obj;
  }

  // The identity hash is the runtime's choice, which no test can expect: a
  // path that reaches it is not explored further.
  public int hashCode() {
    Quillmark.unsupported();
    return 0;
  }

  // The text names the class and the identity hash, which the model does not
  // know: a path that reaches it is not explored further.
  public String toString() {
    Quillmark.unsupported();
    return null;
  }
}
