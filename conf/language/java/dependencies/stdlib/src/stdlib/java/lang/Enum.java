package java.lang;

// Not generic: an enum's companion class inherits the plain Enum, so no
// argument would bind a parameter of it. Each companion declares its own
// compareTo.
public abstract class Enum {
  private final String name;
  private final int ordinal;

  protected Enum(String name, int ordinal) {
    this.name = name;
    this.ordinal = ordinal;
  }

  public final String name() {
    return name;
  }

  public final int ordinal() {
    return ordinal;
  }

  public String toString() {
    return name;
  }
}
