// Field access and multi-dimensional array allocation. Until their
// translation is built, both fail as unsupported.
#include "language/java/symbol/conversions.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = quillmark::model::errors;

// Neither the translator, the operand nor the range is read; only the field name reaches the
// error, so a field "length" is reported as "field access length".
base::Result<mast::ExpressionPtr> desugarFieldAccess(transpiler&, const mast::ExpressionPtr&, const std::string& field,
                                                     const mast::location::CompactFileRange&) {
  return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("field access " + field)));
}

// Reads none of its arguments, so the error has the same data whatever the element type, the sizes
// or the range. No expression comes back, and callers must check for the error first.
base::Result<mast::ExpressionPtr> createMultidimensionalArrayMake(transpiler&, Context&, const mast::TypePtr&,
                                                                  const mast::Expressions&,
                                                                  const std::optional<jast::Range>&) {
  return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("multi-dimensional array")));
}

}  // namespace quillmark::language::java::symbol
