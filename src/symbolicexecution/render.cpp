// Readable text of nodes and test data for the trace log.
#include "symbolicexecution/render.h"

#include <memory>

#include "model/ast/engine_kinds.h"
#include "model/ast/kinds.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;

// A null node gives "<nil>" instead of being dereferenced. For others the prefix depends on
// whether IsEngineKind accepts the kind, so engine nodes and plain syntax nodes stay
// distinguishable in the log.
std::string nodeKindName(const ast::NodePtr& n) {
  if (n == nullptr) return "<nil>";
  const auto kind = n->KindId();
  return std::string(ast::IsEngineKind(kind) ? "*symbolicexecution." : "*ast.") + std::string(ast::KindName(kind));
}

namespace {

// Gives null when the node is not a T. The callers in humanReadable dereference the result
// unchecked, so each case label there must name the kind that belongs to the class it casts to.
template <class T>
const T* as(const ast::NodePtr& n) {
  return dynamic_cast<const T*>(n.get());
}

// The depth reaches each element unchanged, so the caller has to take off a level first if the
// list is nested in a node. An empty list gives an empty string.
template <class List>
std::string joinRendered(const List& list, int depth) {
  std::string out;
  bool first = true;
  for (const auto& e : list) {
    if (!first) out += ", ";
    first = false;
    out += humanReadable(e, depth);
  }
  return out;
}

}  // namespace

// Recursion stops when maxDepth runs out, which bounds the output for deep trees: with 1, a binary
// node shows its operator between two ellipses; with 2, operands that are identifiers show their
// names. The depth test comes before the null test, so a null child at the limit also prints as an
// ellipsis.
std::string humanReadable(const ast::NodePtr& n, int maxDepth) {
  if (maxDepth <= 0) return "\xE2\x80\xA6";
  if (n == nullptr) return "<nil>";
  const int d = maxDepth - 1;
  auto r = [d](const auto& child) { return humanReadable(child, d); };
  using K = ast::NodeKind;
  switch (n->KindId()) {
    case K::Identifier:
      return as<ast::Identifier>(n)->Name;
    case K::Variable:
      return as<ast::Variable>(n)->Name;
    case K::VariableReference:
      return as<ast::VariableReference>(n)->Name;
    case K::Nil:
      return "nil";
    case K::Literal:
      return n->String();
    case K::ExpressionUnary: {
      const auto* u = as<ast::ExpressionUnary>(n);
      // Length and IsNil do not read as prefix operators, so they are handled before the general
      // form: IsNil of x gives "(x == nil)".
      if (u->Operator == ast::ExpressionUnaryOperatorKind::Length) return "len(" + r(u->X) + ")";
      if (u->Operator == ast::ExpressionUnaryOperatorKind::IsNil) return "(" + r(u->X) + " == nil)";
      return "(" + std::string(ast::Text(u->Operator)) + r(u->X) + ")";
    }
    case K::ExpressionBinary: {
      const auto* b = as<ast::ExpressionBinary>(n);
      return "(" + r(b->X) + " " + std::string(ast::Text(b->Operator)) + " " + r(b->Y) + ")";
    }
    case K::ExpressionIndex: {
      const auto* e = as<ast::ExpressionIndex>(n);
      return "(" + r(e->Element) + "[" + r(e->Index) + "])";
    }
    case K::ExpressionSlice: {
      const auto* e = as<ast::ExpressionSlice>(n);
      return "(" + r(e->Element) + "[" + r(e->Begin) + ":" + r(e->End) + "])";
    }
    case K::ExpressionSelect: {
      const auto* e = as<ast::ExpressionSelect>(n);
      return r(e->Element) + "." + e->Selector;
    }
    case K::ExpressionFieldValue: {
      const auto* e = as<ast::ExpressionFieldValue>(n);
      return "(" + r(e->Value) + "[" + e->Field + "])";
    }
    case K::ExpressionCast: {
      const auto* e = as<ast::ExpressionCast>(n);
      return "(" + r(e->Type) + ")" + r(e->X);
    }
    case K::ExpressionIndexOf: {
      const auto* e = as<ast::ExpressionIndexOf>(n);
      return r(e->Element) + ".indexOf(" + r(e->Search) + ", " + r(e->Offset) + ")";
    }
    case K::ExpressionReplace: {
      const auto* e = as<ast::ExpressionReplace>(n);
      return r(e->Element) + ".replace(" + r(e->Old) + ", " + r(e->New) + ", " + r(e->Count) + ")";
    }
    case K::LiteralComposite:
      // Passes d, not maxDepth, so the elements lose a level just as children rendered through r
      // do.
      return "[" + joinRendered(as<ast::LiteralComposite>(n)->Values, d) + "]";
    case K::StatementDeclaration: {
      const auto* s = as<ast::StatementDeclaration>(n);
      std::string out;
      size_t i = 0;
      for (const auto& name : s->Name) {
        if (i != 0) out += ", ";
        // There may be fewer values than names; the size check keeps the index in range and leaves
        // a blank. Names a, b with the single value x give "a := x;, b :=  ;".
        out += name + " := " + (i < s->Value.size() ? r(s->Value[i]) : std::string(" ")) + ";";
        i++;
      }
      return out;
    }
    case K::ArrayStore: {
      const auto* a = as<ast::ArrayStore>(n);
      return "(" + r(a->Array) + "[" + r(a->Index) + "] := " + r(a->Value) + ")";
    }
    case K::TypePrimitive:
      return n->String();
    default:
      break;
  }
  // Tested by class after the switch, so a node of any kind not handled above still prints its
  // type name if it derives from TypeNamed.
  if (const auto* named = dynamic_cast<const ast::TypeNamed*>(n.get())) return named->TypeName();
  return "UNSUPPORTED TYPE " + nodeKindName(n);
}

// Each part starts again at the full depth and ends its own line. A null receiver or an empty list
// leaves its line out, so data with none of them gives an empty string.
std::string humanReadableTestdata(const model::ProjectTestData& data) {
  std::string out;
  if (data.Receiver != nullptr) out += "Receiver = " + humanReadable(data.Receiver, humanReadableMaxDepth) + "\n";
  if (!data.TypeArguments.empty()) {
    out += "Type arguments = " + joinRendered(data.TypeArguments, humanReadableMaxDepth) + "\n";
  }
  if (!data.Arguments.empty()) out += "Arguments = " + joinRendered(data.Arguments, humanReadableMaxDepth) + "\n";
  if (!data.ReturnArguments.empty()) {
    out += "Returns = " + joinRendered(data.ReturnArguments, humanReadableMaxDepth) + "\n";
  }
  return out;
}

}  // namespace quillmark::symbolicexecution
