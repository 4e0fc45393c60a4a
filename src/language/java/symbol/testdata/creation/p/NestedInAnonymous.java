package p;

class NestedInAnonymous {
  Task nested() {
    return new Task() {
      class N {}

      public int run(int a) {
        return a;
      }
    };
  }
}
