package p;

import java.util.Arrays;
import java.util.Objects;

// A command line: the arguments after the first, shown as text, and a limit
// read from a system property.
public class Cli {
  private final String[] rest;

  public Cli(final String[] args) {
    Objects.requireNonNull(args, "args");
    if (args.length == 0) {
      throw new IllegalArgumentException("Usage: java " + Cli.class.getName() + " name ...");
    }
    this.rest = args.length > 1 ? Arrays.copyOfRange(args, 1, args.length) : null;
  }

  public static String[] range(String[] a, int from, int to) {
    return Arrays.copyOfRange(a, from, to);
  }

  // A null array throws NullPointerException before the backward range.
  public static String[] backward(String[] a) {
    return Arrays.copyOfRange(a, 1, 0);
  }

  public static Object[] backwardObjects(Object[] a) {
    return Arrays.copyOfRange(a, 1, 0);
  }

  public static String show(String[] a) {
    return Arrays.toString(a);
  }

  public static String showFixed() {
    return Arrays.toString(new String[] {"a", null});
  }

  public static String[] rangeFixed() {
    return Arrays.copyOfRange(new String[] {"a", "b", "c"}, 1, 5);
  }

  // The standard output is the runtime's: a print is no NullPointerException.
  public static void print(String line) {
    if (line == null) {
      throw new IllegalArgumentException("no line");
    }
    System.out.println(line);
  }

  public static int limit(String name) {
    return Integer.getInteger(name, 7);
  }

  // Only a name that is neither null nor empty reaches the property.
  public static int limitNamed(String name) {
    if (name == null || name.isEmpty()) {
      return 0;
    }
    return Integer.getInteger(name, 7);
  }
}
