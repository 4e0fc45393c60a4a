package com.example.objects;

// A method of the superclass run on a subclass's object writes the object.
public class Part {
  static class Cell {
    int x;

    void inc(int d) {
      x += d;
    }
  }

  static class Wall extends Cell {
    int h;
  }

  public static int inherited(Wall w, int d) {
    if (w == null || d != 5) {
      return -1;
    }
    w.inc(d);
    return w.x;
  }
}
