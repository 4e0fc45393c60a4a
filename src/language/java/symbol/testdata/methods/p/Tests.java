package p;

class Tests {
  @Test
  void t() {}
}

class QualifiedTests {
  @org.junit.Test
  void t() {}
}

class TimedTests {
  @Test(timeout = 100)
  void t() {}
}
