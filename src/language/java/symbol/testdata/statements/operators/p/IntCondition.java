package p;

abstract class IntCondition {
  int intCondition(int i) {
    return i ? 1 : 2;
  }
}
