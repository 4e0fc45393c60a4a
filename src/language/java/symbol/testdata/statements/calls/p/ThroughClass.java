package p;

class ThroughClass {
  int instanceThroughClass() {
    return Base.m();
  }
}
