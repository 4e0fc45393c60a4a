// The declarations of the JDK's public API, made at build time from the JDK's
// own sources: each source is cut down to its declarations, the stub
// generator writes one stub per type, and the classes of our own model take
// the stubs' members that they do not declare themselves.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "model/ast/package.h"

namespace quillmark::language::java::symbol {

namespace mast = quillmark::model::ast;

// The source with the contents of every block that is not the body of a
// type emptied: method, constructor and initializer bodies, lambda bodies
// and array initializers in field initializers, anonymous and enum constant
// class bodies. Comments, strings, character literals and text blocks are
// skipped over, so a brace inside them counts for nothing. What is left is
// the declarations, which the Java 8 parser reads whatever syntax the bodies
// used.
[[nodiscard]] std::string declarationsOnly(std::string_view source);

struct jdkLibraryResult {
  mast::SymbolTable packages;
  // The problems of the last translation.
  std::vector<base::ErrorPtr> problems;
  // The first problem of each type that was left out.
  std::vector<base::ErrorPtr> leftOut;
  std::set<std::string> excluded;
  base::ErrorPtr err;
  size_t sources = 0;
  size_t stubs = 0;
  int rounds = 0;
};

// The JDK's declarations translated together with the model of the
// standard library: the sources below jdkPath cut down to their
// declarations, their signatures stubbed (public and protected members whose
// signatures name only declared types) for every type that the model does
// not declare (modelTypes: the model's type names, nested ones too), and
// the stubs translated beside the model's sources (the tree at modelPath).
// A stub type that does not translate is left out, with every member that
// names it, and the stubs are made and translated again until all of them
// translate. A problem of a model source is the error. workPath holds the
// sources and stubs of every round.
[[nodiscard]] jdkLibraryResult translateJdk(const std::string& cachePath, const std::string& jdkPath,
                                            const std::string& modelPath, const std::set<std::string>& modelTypes,
                                            const std::string& workPath);

// The qualified names of every named type declared in the packages, nested
// ones too.
[[nodiscard]] std::set<std::string> declaredTypeNames(const mast::SymbolTable& packages);

}  // namespace quillmark::language::java::symbol
