package p;

class UnknownType {
  void u(Missing m) {}
}
