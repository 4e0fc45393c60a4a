package p;

class Plain {
  Plain() {
    super();
  }
}
