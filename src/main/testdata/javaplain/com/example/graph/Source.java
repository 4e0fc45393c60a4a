package com.example.graph;

public interface Source {
  int[] values();
}
