package com.example.objects;

// Exceptions as values: the runtime fills their stack trace and more in every
// constructor.
public class Oops extends RuntimeException {
  int code;

  Oops(Throwable c) {
    super(c);
  }

  Oops(String m, int code) {
    super(m);
    this.code = code;
  }

  public static Oops make(int x) {
    if (x > 3) {
      return new Oops(null);
    }
    if (x < -3) {
      return new Oops("small", x);
    }
    return null;
  }

  public static IllegalStateException plain(int x) {
    if (x > 0) {
      return new IllegalStateException("positive");
    }
    return new IllegalStateException();
  }

  public static Throwable wrapped(String m) {
    return new Throwable("outer", new Throwable(m));
  }
}
