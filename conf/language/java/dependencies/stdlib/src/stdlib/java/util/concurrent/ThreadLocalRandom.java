package java.util.concurrent;

import java.util.Random;

// The current thread's source of random numbers: as Random, every draw
// ends its path.
public class ThreadLocalRandom extends Random {
  private ThreadLocalRandom() {
  }

  public static ThreadLocalRandom current() {
    return new ThreadLocalRandom();
  }

  public int nextInt(int origin, int bound) {
    Quillmark.unsupported();
    return 0;
  }

  public long nextLong(long bound) {
    Quillmark.unsupported();
    return 0;
  }

  public long nextLong(long origin, long bound) {
    Quillmark.unsupported();
    return 0;
  }

  public double nextDouble(double bound) {
    Quillmark.unsupported();
    return 0;
  }

  public double nextDouble(double origin, double bound) {
    Quillmark.unsupported();
    return 0;
  }
}
