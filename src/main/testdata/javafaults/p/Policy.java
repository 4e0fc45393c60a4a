package p;

public enum Policy { LENIENT, STRICT }
