package p;

public interface Node {
  Node next();

  int value();
}
