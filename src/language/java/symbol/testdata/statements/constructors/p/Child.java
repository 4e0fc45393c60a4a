package p;

class Child extends Gen<String> {
  Child() {
    super(2);
  }
}
