package p;

abstract class BoxedAssert {
  void boxedAssert(Boolean flag) {
    assert flag;
  }
}
