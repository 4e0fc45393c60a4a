// Phase 4 of the type declarations with doubles for the member bodies.
#include <gtest/gtest.h>

#include "language/java/symbol/types.h"

namespace quillmark::language::java::symbol {
namespace {}  // namespace
}  // namespace quillmark::language::java::symbol
