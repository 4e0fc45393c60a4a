package java.util;

// A source of random numbers. A number drawn from it is none a test could
// expect, so every draw ends its path; making one draws nothing, so a path
// that makes a source and never draws from it (a salt given, where a random
// one would have been drawn otherwise) keeps its test.
public class Random {
  public Random() {
  }

  public Random(long seed) {
  }

  public void setSeed(long seed) {
  }

  public int nextInt() {
    Quillmark.unsupported();
    return 0;
  }

  public int nextInt(int bound) {
    Quillmark.unsupported();
    return 0;
  }

  public long nextLong() {
    Quillmark.unsupported();
    return 0;
  }

  public boolean nextBoolean() {
    Quillmark.unsupported();
    return false;
  }

  public float nextFloat() {
    Quillmark.unsupported();
    return 0;
  }

  public double nextDouble() {
    Quillmark.unsupported();
    return 0;
  }

  public double nextGaussian() {
    Quillmark.unsupported();
    return 0;
  }

  public void nextBytes(byte[] bytes) {
    Quillmark.unsupported();
  }
}
