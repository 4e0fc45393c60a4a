package org.acme;

import java.util.List;

public enum Color implements Shape {
	RED, GREEN;

	public int count(List<String> names) {
		return ordinal() + names.size();
	}
}
