package p;

abstract class VoidBranch {
  abstract void f();

  int voidBranch(boolean b) {
    return b ? f() : 1;
  }
}
