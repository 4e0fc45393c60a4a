package p;

class Statements {
  void statements() { return; }
}
