package p;

interface I {
  int K = 4;
}
