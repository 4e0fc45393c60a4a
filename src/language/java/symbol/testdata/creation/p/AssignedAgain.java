package p;

class AssignedAgain {
  Task assignedAgain(int y) {
    int x = y;
    x = x + 1;
    return new Task() {
      public int run(int a) {
        return a + x;
      }
    };
  }
}
