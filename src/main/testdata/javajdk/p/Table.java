package p;

import java.util.BitSet;
import java.util.Objects;

// A table of safe bytes filled once by the class, as encoders keep theirs.
public class Table {
  private static final BitSet SAFE = new BitSet(256);

  static {
    for (int i = 'a'; i <= 'f'; i++) {
      SAFE.set(i);
    }
    SAFE.set('-');
  }

  private final String name;

  public Table(String name) {
    this.name = Objects.requireNonNull(name, "name");
  }

  // 1 for a safe byte, 0 for another; a negative index's message length.
  public static int safe(int b) {
    try {
      return SAFE.get(b) ? 1 : 0;
    } catch (IndexOutOfBoundsException e) {
      return e.getMessage().length();
    }
  }

  // The caller's table, or the class's own when it passes none.
  public static int escaped(BitSet table, byte b) {
    if (table == null) {
      table = SAFE;
    }
    return table.get(b) ? b : -b;
  }

  public static int length(byte[] data) {
    try {
      return Objects.requireNonNull(data, "data").length;
    } catch (NullPointerException e) {
      return -e.getMessage().length();
    }
  }

  // A null check on an object of the project's own class gives back the
  // object as its own class.
  public static int size(Table table) {
    return Objects.requireNonNull(table, "table").name.length() > 3 ? 1 : 0;
  }

  enum Policy { LENIENT, STRICT }

  // A null check on an enum gives back the constant itself; the message of a
  // null is the caller's.
  public static int strict(Policy policy) {
    try {
      return Objects.requireNonNull(policy, "policy") == Policy.STRICT ? 7 : 5;
    } catch (NullPointerException e) {
      return -e.getMessage().length();
    }
  }

  public String name() {
    return name;
  }

  public static int twice(int a) {
    return a > 100 ? 200 : 2 * a;
  }
}
