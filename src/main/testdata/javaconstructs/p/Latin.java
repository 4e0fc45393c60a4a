package p;

import java.math.BigInteger;

// A static field whose value comes from a library constant the
// declarations do not hold: a path that reads it ends as unsupported, none
// claims a NullPointerException, and a method that never reads it is tested.
public class Latin {
  public static final String NAME = BigInteger.TEN.toString();

  public static int one(int x) {
    return x + 1;
  }
}
