package c;

class Broken {
  int x = ;
}
