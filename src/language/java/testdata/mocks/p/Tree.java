package p;

public interface Tree {
  Tree parent();

  int[] sizes(int k);
}
