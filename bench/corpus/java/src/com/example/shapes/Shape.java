package com.example.shapes;

public interface Shape {
  int area();
}
