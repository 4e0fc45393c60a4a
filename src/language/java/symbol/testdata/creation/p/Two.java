package p;

interface Two {
  int a();

  int b();
}
