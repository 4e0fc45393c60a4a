package p;

class Concrete {
  void noBody();
}
