package java.lang;

// The class object of a class literal: each literal makes one, holding the
// class's name in the model ("p/Outer//Inner" for a nested class), its
// dotted name and its simple name. Java has one object per class, so two
// literals compare equal by name. A nested class's binary name has '$'
// where the dotted name has '.', which the model does not tell apart from a
// package: reading it ends the path.
public final class Class<T> {
  private final String internalTypeName;
  private final String name;
  private final String simpleName;

  Class(String internalTypeName, String name, String simpleName) {
    this.internalTypeName = internalTypeName;
    this.name = name;
    this.simpleName = simpleName;
  }

  public String getName() {
    if (internalTypeName.indexOf("//") >= 0) {
      Quillmark.unsupported();
    }
    return name;
  }

  public String getSimpleName() {
    return simpleName;
  }

  public boolean equals(Object obj) {
    if (!(obj instanceof Class)) {
      return false;
    }
    return internalTypeName.equals(((Class<?>) obj).internalTypeName);
  }

  // The text says "class" or "interface", and the hash is the object's
  // identity: neither is known here.
  public int hashCode() {
    Quillmark.unsupported();
    return 0;
  }

  public String toString() {
    Quillmark.unsupported();
    return null;
  }
}
