package p;

public enum Mode { PLAIN, STRICT }
