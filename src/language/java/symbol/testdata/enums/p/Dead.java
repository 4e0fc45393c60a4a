package p;

enum Dead {
  ;
  int field;
  static int shared;

  void method() {}

  static void helper() {}

  Dead() {}
}
