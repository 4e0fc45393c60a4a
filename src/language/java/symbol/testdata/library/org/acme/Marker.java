package org.acme;

public @interface Marker {
}
