package p;

interface Task {
  int run(int a);
}
