package com.example.graph;

public class Walk {
  public static int first(Source s) {
    int[] v = s.values();
    return v.length > 0 ? v[0] : -1;
  }

  public static int second(Node n) {
    return n.next().value();
  }

  public static boolean hasNext(Node n) {
    return n.next() != null;
  }

  public static Node after(Node n) {
    return n.next();
  }

  public static int weight(Node n, int k) {
    int[] w = n.next().weights(k);
    return w.length == 2 ? w[1] : 7;
  }
}
