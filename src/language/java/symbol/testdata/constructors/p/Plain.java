package p;

class Plain {
  void run() {}
}
