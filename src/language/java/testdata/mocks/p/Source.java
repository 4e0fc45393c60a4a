package p;

public interface Source {
  int[] values();
}
