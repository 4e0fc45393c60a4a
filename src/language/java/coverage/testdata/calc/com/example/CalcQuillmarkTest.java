package com.example;

import static org.junit.Assert.assertEquals;

import org.junit.Test;

public class CalcQuillmarkTest {
  @Test
  public void abs() {
    assertEquals(3, Calc.abs(-3));
  }

  @Test
  public void twice() {
    assertEquals(5, Calc.twice(2));
  }
}
