package p;

import static org.junit.Assert.assertTrue;

import org.junit.Test;

// Written by hand: quillmark must leave it as it is.
public class UserQuillmarkTest {
  @Test
  public void evenTwo() {
    assertTrue(User.even(2));
  }
}
