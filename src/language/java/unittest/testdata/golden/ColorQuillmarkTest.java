package com.example;

import org.apache.commons.lang3.builder.EqualsBuilder;
import org.junit.*;
import static org.junit.Assert.*;
import org.junit.Test;

public class ColorQuillmarkTest {
	@Test
	public void weight1() {
		com.example.Color c = com.example.Color.GREEN;
		int expected = 2;
		int actual = c.weight();

		assertEquals(expected, actual);

		com.example.Color cExpected = com.example.Color.GREEN;

		assertTrue(EqualsBuilder.reflectionEquals(cExpected, c, false, null, true));
	}
}
