package p;

class Bad {
  B() {}
}
