package p;

class Arrays {
  int[] sized() {
    return new int[5];
  }

  int[] listed() {
    return new int[] {1, 2};
  }

  int[][] rows() {
    return new int[3][];
  }

  int[][] grid(int n) {
    return new int[2][n];
  }

  int[][] nested() {
    return new int[][] {{1, 2}, {3}};
  }

  int empty() {
    int[] a = {};
    return a.length;
  }

  int element(int[] a, int i) {
    return a[i];
  }

  int corner(int[][] g) {
    return g[1][2];
  }

  Object refused() {
    return new Object[] {this::toString};
  }
}
