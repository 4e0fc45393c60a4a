package org.acme;

public interface Shape {
	int count(java.util.List<String> names);
}
