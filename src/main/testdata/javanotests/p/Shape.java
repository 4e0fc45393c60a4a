package p;

public abstract class Shape {
  public abstract int sides();

  public int corners() {
    return sides() > 2 ? sides() : 0;
  }
}
