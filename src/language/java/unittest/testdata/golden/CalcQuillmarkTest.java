package com.example;

import org.apache.commons.lang3.builder.EqualsBuilder;
import org.junit.*;
import static org.junit.Assert.*;
import org.junit.Test;

public class CalcQuillmarkTest {
	@Test
	public void compute7() {
		int a = 3;
		int b = 4;
		int expected = 13;
		int actual = com.example.Calc.compute(a, b);

		assertEquals(expected, actual);
	}

	@Test
	public void compute8() {
		long a = 5L;
		long expected = 10L;
		long actual = com.example.Calc.compute(a);

		assertEquals(expected, actual);
	}

	@Test
	public void reset9() {
		com.example.Counter.count = 5;
		com.example.Calc.reset();

		int comExampleCounterCount = 0;
		assertEquals(comExampleCounterCount, com.example.Counter.count);
	}

	@Test
	public void half10() {
		float x = 3.0F;
		float expected = 1.5F;
		float actual = com.example.Calc.half(x);

		assertEquals(expected, actual, 0.0F);
	}

	@Test
	public void third11() {
		double x = 1.5D;
		double expected = 0.5D;
		double actual = com.example.Calc.third(x);

		assertEquals(expected, actual, 0.0D);
	}

	@Test
	public void greet12() {
		java.lang.String name = "Ann";
		java.lang.String expected = "Hello, Ann";
		java.lang.String actual = com.example.Calc.greet(name);

		assertEquals(expected, actual);
	}

	@Test
	public void twice13() {
		int a = 4;
		int[] expected = { 4, 4 };
		int[] actual = com.example.Calc.twice(a);

		assertTrue(EqualsBuilder.reflectionEquals(expected, actual, false, null, true));
	}

	@Test // (expected = ArithmeticException.class)
	public void divide14() {
		int a = 1;
		int b = 0;
		int actual = com.example.Calc.divide(a, b);
	}

	@Test // (expected = com.example.MyException.class)
	public void check15() throws com.example.MyException {
		int x = -1;
		int actual = com.example.Calc.check(x);
	}

	@Test // (expected = com.example.MyException.class)
	public void strict16() throws com.example.MyException {
		int x = 101;
		int actual = com.example.Calc.strict(x);
	}

	@Test // (expected = java.lang.NullPointerException.class)
	public void length17() {
		java.lang.String s = null;
		int actual = com.example.Calc.length(s);
	}

	@Test
	public void add18() {
		int a = 2147483647;
		int b = 1;
		int actual = com.example.Calc.add(a, b);
	}

	@Test
	public void dice20() {
		int actual = com.example.Calc.dice();
	}

	@Test
	public void increment21() {
		com.example.Counter.count = 40;
		int by = 2;
		int expected = 42;
		int actual = com.example.Calc.increment(by);

		assertEquals(expected, actual);

		int comExampleCounterCount = 42;
		assertEquals(comExampleCounterCount, com.example.Counter.count);
	}

	@Test
	public void same22() {
		int expected = 5;
		int actual = 3;
		int expected2 = 2;
		int actual2 = com.example.Calc.same(expected, actual);

		assertEquals(expected2, actual2);
	}

	@Test
	public void shadow23() {
		int com2 = 5;
		int java2 = 3;
		int expected = 2;
		int actual = com.example.Calc.shadow(com2, java2);

		assertEquals(expected, actual);
	}

	@Test
	public void increment24() {
		com.example.Counter.count = 0;
		int by = 3;
		int expected = 3;
		int actual = com.example.Calc.increment(by);

		assertEquals(expected, actual);

		int comExampleCounterCount = 3;
		assertEquals(comExampleCounterCount, com.example.Counter.count);
	}
}
