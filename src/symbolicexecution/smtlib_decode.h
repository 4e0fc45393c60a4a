// Decoding of the solver's model values back into program-model values: the
// inverse of the value forms of the encoding (sorts, Any constructors, the
// Pointer and map-entry datatypes), read letter for letter.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "model/ast/node.h"
#include "parser/smtlibv2.h"

namespace quillmark::symbolicexecution {

class Path;

// A value that the solver's memory cannot hold, such as a mocked input: an
// interface-typed value that the solver gives exactly as raw decodes to
// value (for a mocked argument, the identifier of its parameter).
struct KnownValue {
  parser::ItemPtr raw;
  model::ast::ExpressionPtr value;
  // Set for a value the test cannot name: decoding it fails with this error.
  base::ErrorPtr refused;
};

// A fixed array or slice above arraySizeMaximum elements (unless the path's
// results are solved AsMade and its elements are numbers or booleans: then
// up to madeArraySizeMaximum, with at most madeArrayElementsSetMaximum of them
// other than zero) and a map above this many entries are refused
// (ErrTestGenerationOutOfMemoryWithProgramData).
inline constexpr int64_t mapSizeMaximum = 512;
// A test writes a made array as new at its length, then the elements set;
// the Java test writer sets as many at most.
inline constexpr int64_t madeArrayElementsSetMaximum = 64;

// Turns one raw value of the solver into an expression of typ: a literal for a
// primitive (the shared true/false literals for bools), a composite literal
// for an enum, array, slice, map (pairs sorted by key, then value) or struct,
// the shared nil node, or "&" of the payload behind a pointer or interface.
// mappings are the model's function definitions (for arrays the model gives as
// a named function). name and inPointer are carried along unchanged and change
// no result. An interface-typed value equal to the raw value of one of known
// decodes to that entry's value. Every failure is an internal error wrapping an error value of
// model/errors with the offending type, value or both as data; nothing on the
// path changes (a generic instance's scope binding is always undone).
[[nodiscard]] base::Result<model::ast::ExpressionPtr> parseSMTLibv2Constant(
    Path& path, const std::string& name, const model::ast::TypePtr& typ, const parser::ItemPtr& data,
    const parser::Mappings& mappings, bool inPointer, const std::vector<KnownValue>& known = {});

}  // namespace quillmark::symbolicexecution
