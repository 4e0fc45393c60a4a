package p;

abstract class ShiftAssign {
  void shiftAssign(int a) {
    a >>= 1;
  }
}
