package p;

class Implementing implements Comparable<Implementing> {}

class Walk extends Implementing {
  void w(Walk.Nothing n) {}
  void tooMany(Comparable<String, String> c) {}
  <V, V> void twice() {}
  <V extends Comparable<V> & Greeter> void both() {}
}
