package com.example.graph;

public interface Node {
  Node next();

  int value();

  int[] weights(int k);
}
