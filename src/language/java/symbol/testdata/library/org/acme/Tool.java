package org.acme;

import java.util.List;

public class Tool implements Shape {
	public int count(List<String> names) {
		return names.size();
	}

	public static class Part {
	}
}
