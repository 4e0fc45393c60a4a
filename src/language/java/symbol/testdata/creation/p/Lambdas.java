package p;

interface Job {
  void run();
}

interface Source {
  int get();
}

interface Fn {
  int apply(int a);
}

class Lambdas {
  void work() {}

  void job() {
    Job j = () -> work();
  }

  int source(int x) {
    Source s = () -> x;
    return s.get();
  }

  int twice(int x) {
    Fn f = (a) -> a + x * x;
    return f.apply(1);
  }

  int untyped() {
    Fn f = a -> a + 1;
    Fn g = a -> a * 2;
    return f.apply(1) + g.apply(2);
  }
}
