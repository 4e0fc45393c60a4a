package p;

enum Twice {
  A,
  A
}
