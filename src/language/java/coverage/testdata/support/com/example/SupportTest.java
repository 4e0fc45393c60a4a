package com.example;

import org.junit.Test;
import quillmark.Quillmark;

public class SupportTest {
  @Test
  public void assumed() {
    Quillmark.assume(false);
    throw new IllegalStateException("not reached");
  }

  @Test
  public void asserted() {
    Quillmark.assertTrue(1 + 1 == 3);
  }

  @Test
  public void holds() {
    Quillmark.assume(true);
    Quillmark.assertTrue(true);
  }
}
