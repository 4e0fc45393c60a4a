package broken;

class Parse {
  void f() { int x = 1 + ; }
}
