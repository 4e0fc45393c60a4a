package p;

public enum E {
  A,
  B
}
