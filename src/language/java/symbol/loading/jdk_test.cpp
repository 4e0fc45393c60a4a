/*
 * Runs declarationsOnly over short Java sources and compares each whole result with the expected
 * text. One table holds the cases and one loop feeds them through, so a new case needs a row and
 * no further code. The comparison is exact, so the blanks and line breaks that a removed part
 * leaves behind belong to the expectation.
 */
#include "language/java/symbol/loading/jdk.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmark::language::java::symbol {
namespace {

// The JDK's sources cut down to the declarations the Java 8 parser reads.
TEST(DeclarationsOnly, KeepsDeclarationsAndEmptiesBodies) {
  struct Case {
    const char* name;
    const char* source;
    const char* want;
  };
  // Blanks around a removed part stay: the initializer case loses the word static and both blocks
  // but keeps the four blanks around them, hence the gap before "int x".
  const Case cases[] = {
      {"method body with newer syntax",
       "class A { int f(Object o) { if (o instanceof String s) return 1; var x = 2; } }",
       "class A { int f(Object o) {} }"},
      {"nested and enum types keep their members",
       "class A { enum E { X { int g() { return 1; } }, Y } class B { void h() { } } }",
       "class A { enum E { X {}, Y } class B { void h() {} } }"},
      {"braces in strings, characters and comments",
       "class A { String s() { return \"}\" + '{'; /* } */ } // {\n int t; }",
       "class A { String s() {} // {\n int t; }"},
      {"initializer blocks go", "class A { static { init(); } { x = 1; } int x; }", "class A {    int x; }"},
      {"field initializers keep their shape", "class A { int[] a = {1, 2}; Runnable r = () -> { run(); }; }",
       "class A { int[] a = {}; Runnable r = () -> {}; }"},
      {"sealed types lose their newer modifiers",
       "public sealed interface S permits A, B { }\nnon-sealed class A implements S { }",
       "public  interface S { }\n class A implements S { }"},
      {"a class literal opens no type", "class A { Object o = A.class; void f() { g(); } }",
       "class A { Object o = A.class; void f() {} }"},
      {"lines of a body stay", "class A { void f() {\n  g();\n}\n int x; }", "class A { void f() {\n\n}\n int x; }"},
  };
  // EXPECT lets the later cases run after a failure, and the name tells which row failed.
  for (const auto& c : cases) {
    EXPECT_EQ(declarationsOnly(c.source), c.want) << c.name;
  }
}

}  // namespace
}  // namespace quillmark::language::java::symbol
