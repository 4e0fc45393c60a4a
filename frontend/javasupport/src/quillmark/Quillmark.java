package quillmark;

import org.junit.Assert;
import org.junit.Assume;

/**
 * The calls users write in their code for the test generator, as they run in
 * the JVM: a generated test or a user's own test that breaks an assumption is
 * skipped, one that breaks an asserted condition fails.
 */
public final class Quillmark {
  private Quillmark() {}

  public static void assume(boolean condition) {
    Assume.assumeTrue(condition);
  }

  public static void assertTrue(boolean condition) {
    Assert.assertTrue(condition);
  }
}
