package p;

enum WithBody {
  A {
    int f() { return 1; }
  },
  B
}
