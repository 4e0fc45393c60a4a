package p;

enum Members {
  A;

  <T> void generic(T t) {}

  class Inside {}

  {
  }

  interface Api {
    void run();
  }

  int size() { return 1; }

  enum Deeper { D }
}
