// The methods a Java source file declares, with their lines, for the Java
// corpus benchmark's coverage per method.
#pragma once

#include <string>
#include <vector>

namespace quillmark::bench {

// A method or constructor with a body: its class (nested classes joined with
// "."), its name, and the lines from its header to its closing brace.
struct Declared {
  std::string cls, name;
  int first = 0, last = 0;

  friend bool operator==(const Declared&, const Declared&) = default;
};

// The methods with a body that the top-level and nested types of a Java
// source declare. Comments and literals are skipped; a "{" opens a type
// body after a class, interface, enum or record header, a method body after
// a header with a parameter list directly inside a type body (not among an
// enum's constants, and not a field initializer), and anything else
// otherwise, so methods of anonymous and local classes are not listed.
[[nodiscard]] std::vector<Declared> DeclaredMethods(const std::string& text);

}  // namespace quillmark::bench
