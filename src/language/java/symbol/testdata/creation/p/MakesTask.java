package p;

class MakesTask {
  Object task() {
    return new Task();
  }
}
