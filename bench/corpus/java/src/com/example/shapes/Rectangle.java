package com.example.shapes;

public class Rectangle implements Shape {
  private final int width;
  private final int height;

  public Rectangle(int width, int height) {
    if (width < 0 || height < 0) {
      throw new IllegalArgumentException("negative side");
    }
    this.width = width;
    this.height = height;
  }

  public int area() {
    return width * height;
  }

  public boolean isSquare() {
    return width == height;
  }

  public Rectangle scaled(int factor) {
    return new Rectangle(width * factor, height * factor);
  }
}
