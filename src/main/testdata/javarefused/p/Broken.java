package p;

public class Broken {
  public static int one(int x) {
    return missing(x); // no such method: javac refuses this file
  }

  public static int two(int x) {
    return x + 2;
  }
}
