package p;

import static java.lang.Double.MIN_NORMAL;
import static java.lang.Integer.MAX_VALUE;
import static java.lang.Integer.bitCount;
import static java.lang.Integer.rotateLeft;
import static java.lang.Long.rotateRight;
import static java.lang.Math.max;

// Static imports of the JDK's methods and fields: those of the model
// translate with all their overloads, the others cost only their users.
public class Rotate {
  public static int mix(int a, int distance) {
    if (a == 0) {
      return MAX_VALUE;
    }
    // Java takes the distance modulo 32.
    if (rotateLeft(a, distance) == 0x80000001 && distance > 32) {
      return 1;
    }
    return rotateLeft(a, distance);
  }

  public static long spin(long a) {
    if (rotateRight(a, 8) == 0x12L) {
      return 1;
    }
    return rotateRight(a, 8);
  }

  public static int flip(int a, long b) {
    if (Integer.reverseBytes(a) == 0x01020304 && Long.reverseBytes(b) == 0x0102030405060708L) {
      return 1;
    }
    return Integer.compareUnsigned(a, -1);
  }

  public static long larger(long a, long b) {
    return max(a, b);
  }

  public static int ones(int a) {
    return bitCount(a);
  }

  public static double tiny() {
    return MIN_NORMAL;
  }

  public static int step(int x) {
    if (x > 3) {
      return x + 1;
    }
    return x - 1;
  }
}
