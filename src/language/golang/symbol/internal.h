// Helpers shared by the translator's source files (not part of its interface):
// error values with the offending Go node as data, small model-node builders,
// and the few questions about type-checker types that several handlers ask.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/error.h"
#include "language/golang/ast/load.h"
#include "language/golang/ast/package.h"
#include "model/ast/builders.h"
#include "model/ast/kinds.h"
#include "model/ast/location/location.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang::symbol {

// NewInternalError as a plain error value, so that it converts into the
// handlers' results.
[[nodiscard]] inline base::ErrorPtr internalError(base::ErrorPtr err, base::DataPtr data = nullptr) {
  return model::errors::NewInternalError(std::move(err), std::move(data));
}

// An internal error over value whose data is the readable dump of the Go
// node ("<nil>" for an absent one).
[[nodiscard]] inline base::ErrorPtr failure(const base::ErrorPtr& value, const ast::Node* node) {
  return internalError(value, base::MakeData(node != nullptr ? ast::ReadableAST(*node) : std::string("<nil>")));
}

// The rejection of a node form the translation does not support.
[[nodiscard]] inline base::ErrorPtr unknown(const ast::Node* node) {
  return failure(model::errors::ErrUnknownNodeType, node);
}

// --- Model nodes of the translation (builders.h has the small expressions) ---

using model::ast::NewBinary;
using model::ast::NewIdentifier;
using model::ast::NewUnary;

[[nodiscard]] inline model::ast::ExpressionPtr cast(model::ast::ExpressionPtr x, model::ast::TypePtr type) {
  auto c = std::make_shared<model::ast::ExpressionCast>();
  c->X = std::move(x);
  c->Type = std::move(type);
  return c;
}

[[nodiscard]] inline model::ast::ExpressionPtr index(model::ast::ExpressionPtr element, model::ast::ExpressionPtr at) {
  auto i = std::make_shared<model::ast::ExpressionIndex>();
  i->Element = std::move(element);
  i->Index = std::move(at);
  return i;
}

[[nodiscard]] inline model::ast::ExpressionPtr select(model::ast::ExpressionPtr element, std::string selector) {
  auto s = std::make_shared<model::ast::ExpressionSelect>();
  s->Element = std::move(element);
  s->Selector = std::move(selector);
  return s;
}

// --- Type-checker types and positions ---

// Whether a basic type of the type checker is an integer type for shifts: a
// predeclared integer type or an untyped integer or rune constant (a defined
// type over an integer does not count). nullopt for anything else; otherwise
// whether it is unsigned.
[[nodiscard]] inline std::optional<bool> integerSignedness(const ast::Type* t) {
  if (t == nullptr || t->kind != ast::Type::Kind::Basic) return std::nullopt;
  static const std::map<std::string, bool, std::less<>> integers{
      {"int", false},    {"int8", false},   {"int16", false},       {"int32", false},        {"int64", false},
      {"rune", false},   {"untyped int", false}, {"untyped rune", false},
      {"uint", true},    {"uint8", true},   {"uint16", true},       {"uint32", true},        {"uint64", true},
      {"uintptr", true}, {"byte", true},
  };
  auto it = integers.find(t->name);
  if (it == integers.end()) return std::nullopt;
  return it->second;
}

// The model shift of x by y for the Go operands left and count. The model
// shifts operands of one type, so the count is brought to the shifted
// operand's type; a count with more bits than that (int8 << uint64) would
// lose its high bits, so then both are shifted at 64 bits and the result is
// brought back: 256 stays 256, and Go's results for counts at or above the
// width (0, or all sign bits) come out of the wide shift.
[[nodiscard]] model::ast::ExpressionPtr shiftExpression(const ast::PackageInfo* package, const ast::Expr& left,
                                                        const ast::Expr& count,
                                                        model::ast::ExpressionBinaryOperatorKind kind,
                                                        model::ast::ExpressionPtr x, model::ast::ExpressionPtr y);

// The model location (line and column from 1) of a byte offset of the file.
[[nodiscard]] inline model::ast::location::Location at(const ast::SourceFile& file, ast::Offset offset) {
  ast::LineColumn lc = file.Position(offset);
  return model::ast::location::Location{lc.line, lc.column};
}

}  // namespace quillmark::language::golang::symbol
