package p;

abstract class Token {}

class MakesToken {
  Object token() {
    return new Token() {};
  }
}
