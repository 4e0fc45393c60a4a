package p;

class C<T> {
  <U> C(U u, T t) {}
}
