package java.lang;

public class Object {
  public Object() {
  }

  public boolean equals(Object obj) {
    return this == obj;
  }

  public native int hashCode();

  // The text names the class and the identity hash, which the model does not
  // know: a path that reaches it is not explored further.
  public String toString() {
    Quillmark.unsupported();
    return null;
  }
}
