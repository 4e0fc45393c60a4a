package p;

import java.util.List;
import java.util.Map;

abstract class A<T> {
  void f(int x) {}
  void f(long x) {}
  void none() {}
  static void s() {}
  abstract T get();
  abstract <U extends Comparable<U>> U max(U a);
  abstract java.util.List<String> lists(List raw, Map<String, ?> m, final int... xs);
  abstract string str(string s);
  abstract int[][] grid(char c, boolean b, byte y, short h, float f, double d);
  abstract void thrower() throws IllegalArgumentException;
  abstract Base.Member inherited(Sub.Member m);
  native void plain();

  class Inner {
    void run() {}
  }
}
