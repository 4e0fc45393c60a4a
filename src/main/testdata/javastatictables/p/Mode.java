package p;

public enum Mode { STRICT, LENIENT }
