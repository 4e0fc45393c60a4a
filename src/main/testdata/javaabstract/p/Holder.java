package p;

import java.security.MessageDigest;

// A digest and a task the tests must hand to the constructor: the first is
// of an abstract class of the JDK, the second of an interface.
public class Holder {
  private final MessageDigest digest;
  private final Runnable task;
  private int count;

  public Holder(MessageDigest digest, Runnable task) {
    this.digest = digest;
    this.task = task;
  }

  public MessageDigest getDigest() {
    return digest;
  }

  public boolean hasTask() {
    return task != null;
  }

  public int next() {
    count++;
    return count;
  }

  public static int twice(int x) {
    return 2 * x;
  }
}
