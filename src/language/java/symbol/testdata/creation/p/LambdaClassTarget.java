package p;

class LambdaClassTarget {
  void classTarget() {
    Object o = () -> 1;
  }
}
