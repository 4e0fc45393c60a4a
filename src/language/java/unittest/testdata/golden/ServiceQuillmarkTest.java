package com.example;

import org.junit.*;
import static org.junit.Assert.*;
import org.junit.Test;
import static org.mockito.Mockito.*;

public class ServiceQuillmarkTest {
	@Test
	public void sum1() {
		com.example.Store s = mock(com.example.Store.class);
		when(s.get(anyInt())).thenReturn(10, 20);
		int expected = 30;
		int actual = com.example.Service.sum(s);

		assertEquals(expected, actual);

		verify(s, times(2)).get(anyInt());
	}

	@Test
	public void names2() {
		com.example.Store s = mock(com.example.Store.class);
		java.lang.String parameter = "xy";
		when(s.name(any(java.lang.String.class))).thenReturn(null, parameter);
		int expected = 2;
		int actual = com.example.Service.names(s);

		assertEquals(expected, actual);

		verify(s, times(2)).name(any(java.lang.String.class));
	}

	@Test
	public void nullName3() {
		com.example.Store s = mock(com.example.Store.class);
		java.lang.String parameter = "abc";
		when(s.name(null)).thenReturn(parameter);
		java.lang.String parameter2 = "xy";
		when(s.name(any(java.lang.String.class))).thenReturn(parameter2);
		int expected = 5;
		int actual = com.example.Service.nullName(s);

		assertEquals(expected, actual);

		verify(s, times(1)).name(null);
		verify(s, times(1)).name(any(java.lang.String.class));
	}

	@Test
	public void fill4() {
		com.example.Store s = mock(com.example.Store.class);
		doNothing().when(s).put(anyInt());
		com.example.Service.fill(s);

		verify(s, times(3)).put(anyInt());
	}

	@Test
	public void pairs5() {
		com.example.Store s = mock(com.example.Store.class);
		int[] parameter = { 1, 2 };
		int[] parameter2 = { 3, 4 };
		when(s.pair(anyInt())).thenReturn(parameter, parameter2);
		int expected = 5;
		int actual = com.example.Service.pairs(s);

		assertEquals(expected, actual);

		verify(s, times(2)).pair(anyInt());
	}

	@Test
	public void mix6() {
		com.example.Store s = mock(com.example.Store.class);
		when(s.get(anyInt())).thenReturn(3);
		when(s.mix(anyLong(), anyChar(), anyDouble(), any(java.lang.String.class), any(com.example.Color.class), any(int[].class), isNull())).thenReturn(7L);
		long expected = 10L;
		long actual = com.example.Service.mix(s);

		assertEquals(expected, actual);

		verify(s, times(1)).get(anyInt());
		verify(s, times(1)).mix(anyLong(), anyChar(), anyDouble(), any(java.lang.String.class), any(com.example.Color.class), any(int[].class), isNull());
	}

	@Test
	public void keep7() {
		com.example.Store s = mock(com.example.Store.class);
		com.example.Store expected = s;
		com.example.Store actual = com.example.Service.keep(s);

		assertEquals(expected, actual);

		com.example.Store comExampleServiceCurrent = s;
		assertEquals(comExampleServiceCurrent, com.example.Service.current);
	}
}
