package q;

public class Odd {
  public static class Inner { public int value; }

  static final Object KIND = int.class;
}
