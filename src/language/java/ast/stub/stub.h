// Writing library stub sources: one compilation unit holding one type goes
// into the folder tree of its package below a root, unless its file is
// already there.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "language/java/ast/syntax.h"

namespace quillmark::language::java::ast::stub {

inline const base::ErrorPtr ErrNotExactlyOneType = base::NewError("at most one type is supported");

// Writes the unit, headerComment first, to root/<package folders>/<Type>.java
// (root/<Type>.java without a package) through WriteToFile, which makes the
// missing folders. An existing file is left as it is and gives no error.
// A unit without exactly one type fails with the internal error
// ErrNotExactlyOneType, a type that is neither a class, an interface nor an
// enum with ErrUnsupportedType; other failures of the existence check and
// of writing are returned.
[[nodiscard]] base::ErrorPtr WriteStubToPathIfNotExists(const std::string& rootPath,
                                                        const std::shared_ptr<CompilationUnit>& d,
                                                        std::string_view headerComment);

}  // namespace quillmark::language::java::ast::stub
