/*
 * Runs the scanner over small Java sources held in a table and compares the whole result, order
 * included, so a method listed by mistake fails a case just as a missing one does.
 */
#include "java_methods.h"

#include <ostream>

#include <gtest/gtest.h>

namespace quillmark::bench {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Declared, outside the unnamed one. Failures then read like "A.brace 8-10".
void PrintTo(const Declared& d, std::ostream* os) { *os << d.cls << "." << d.name << " " << d.first << "-" << d.last; }

namespace {

struct Case {
  const char* name;
  const char* source;
  std::vector<Declared> want;
};

TEST(DeclaredMethodsTest, FindsMethodBodiesAndTheirLines) {
  const Case cases[] = {
      {"methods, a constructor, braces in comments and literals",
       R"(package p;
/* class Fake { void no() {} } */
public class A {
  private int x = 0;
  public A(int x) {
    this.x = x; // }
  }
  public String brace() {
    return "}" + '}' + "\"{";
  }
  static int twice(int y) { return 2 * y; }
})",
       {{"A", "A", 5, 7}, {"A", "brace", 8, 10}, {"A", "twice", 11, 11}}},
      {"annotations, generics, throws, an initializer block and a field lambda",
       R"(class B {
  static { init(); }
  Runnable r = () -> { run(); };
  @SuppressWarnings("unchecked")
  public <T> java.util.List<T> cast(Object o) throws Exception {
    return (java.util.List<T>) o;
  }
})",
       {{"B", "cast", 4, 7}}},
      {"enum constants with bodies, nested and anonymous classes, interface methods",
       R"(enum Op {
  PLUS(1) { int apply(int a) { return a; } },
  MINUS(2);
  Op(int code) {}
  int code() { return 0; }
  interface Shape {
    int area();
    default int twice() { return 2 * area(); }
  }
  static Shape unit() {
    return new Shape() {
      public int area() { return 1; }
    };
  }
})",
       {{"Op", "Op", 4, 4}, {"Op", "code", 5, 5}, {"Op.Shape", "twice", 8, 8}, {"Op", "unit", 10, 14}}},
      {"a text block",
       "class C {\n  String t() {\n    return \"\"\"\n      } {\n      \"\"\";\n  }\n}\n",
       {{"C", "t", 2, 6}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeclaredMethods(c.source), c.want) << c.name;
  }
}

}  // namespace
}  // namespace quillmark::bench
