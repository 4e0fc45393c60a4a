package p;

import java.util.List;

class Sub extends Base {
  int m() {
    return super.m() + 1;
  }

  int sum(int... xs) {
    return xs.length;
  }

  int calls(Sub obj, List<String> list) {
    int a = obj.m() + this.m() + m();
    int b = Math.abs(a) + Base.twice(a) + twice(a);
    String s = list.get(0);
    return a + b + sum(1, 2, 3) + sum();
  }

  Base up() {
    return (Base) this;
  }

  Sub down(Base b) {
    return (Sub) b;
  }

  int length(String s) {
    return s.length() + "abc".length();
  }

  class Inner {
    int viaOuter() {
      return m() + Sub.this.m();
    }

    Sub outer() {
      return Sub.this;
    }
  }
}
