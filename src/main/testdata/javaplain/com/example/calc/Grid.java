package com.example.calc;

public class Grid {
  private int[] cells;

  public Grid(int[] cells) {
    this.cells = cells;
  }

  public int setFirst(int v) {
    int[] row = cells;
    row[0] = v;
    return cells[0];
  }

  public static int firstOfRow(int[][] g, int i) {
    if (i < 0 || i >= g.length || g[i].length == 0) {
      return -1;
    }
    int[] row = g[i];
    return row[0];
  }

  public static int sharedLocal(int[] items, int v) {
    int[] row = items;
    row[0] = v + 1;
    return items[0] - v;
  }

  public static Object pick(int x) {
    return x > 0 ? "s" : null;
  }

  static class Cell {
    Cell self() {
      return this;
    }
  }

  static class Wall extends Cell {
    int height;
  }

  public static int sameWall(int h) {
    Wall w = new Wall();
    w.height = h;
    Cell c = w.self();
    return c == w ? 1 : 0;
  }
}
