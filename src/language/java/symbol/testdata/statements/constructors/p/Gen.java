package p;

class Gen<T> {
  int x;

  Gen(int x) {
    this.x = x;
    if (x < 0) {
      return;
    }
  }

  Gen() {
    this(1);
  }
}
