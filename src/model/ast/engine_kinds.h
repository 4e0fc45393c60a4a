// The engine's own node kinds: model nodes that only the symbolic execution
// builds and that never leave it (rows of engine_kinds.def). They sit in
// statement lists and expression trees next to the model's kinds, but only
// the few operations the engine needs work; their row's policy makes every
// other generic operation raise ErrInternalASTNode as a broken invariant.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/ast/kinds.h"

// The engine's record of one analysed symbol and its path, defined by the
// engine (which builds on this library). A callback only passes them through,
// so the declarations suffice and the model does not depend on the engine's
// headers; the engine calls Callback::Function with its own types, without
// casts.
namespace quillmark::symbolicexecution {
class quillmarkExecution;
class Path;
}  // namespace quillmark::symbolicexecution

namespace quillmark::model::ast {

#define QUILLMARK_NODE_KIND(K)                                      \
  static constexpr NodeKind kKind = NodeKind::K;                    \
  [[nodiscard]] NodeKind KindId() const override { return kKind; } \
  void DescribeFields(FieldList& out) override;                     \
  [[nodiscard]] std::string String() const override

// The array Array with Value stored at Index.
class ArrayStore final : public Expression {
 public:
  QUILLMARK_NODE_KIND(ArrayStore);
  ExpressionPtr Array;
  ExpressionPtr Index;
  ExpressionPtr Value;
  // The expression type of Array (its result and error); raises when there
  // is no Array.
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
};

// Engine code run on the path that reaches the statement.
using CallbackFunction =
    std::function<base::ErrorPtr(symbolicexecution::quillmarkExecution& execution, symbolicexecution::Path& path)>;

// A statement whose handling runs Function. The function is no field of the
// model: it takes no part in the field description (and so in the error-data
// print), and a copy of the node shares it.
class Callback final : public Expression {
 public:
  QUILLMARK_NODE_KIND(Callback);
  CallbackFunction Function;
};

// A statement whose text is written as a comment into the solver query.
class SMTComment final : public Statement {
 public:
  QUILLMARK_NODE_KIND(SMTComment);
  std::string Comment;
};

// A reference to a memory object of the path: the variable's Name and Type,
// the name of the referenced memory object and the index of the scope level
// that holds it.
class VariableReference final : public Expression {
 public:
  QUILLMARK_NODE_KIND(VariableReference);
  std::string Name;
  TypePtr Type;
  std::string Reference;
  int64_t ScopeLevelIndex = 0;
  // Type, no error.
  [[nodiscard]] base::Result<TypePtr> ExpressionType(Scope& scope) override;
};

#undef QUILLMARK_NODE_KIND

}  // namespace quillmark::model::ast
