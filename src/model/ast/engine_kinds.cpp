// Field descriptions, prints and expression types of the engine's own kinds.
// Everything else they do (or refuse) comes from their rows in
// engine_kinds.def.
#include "model/ast/engine_kinds.h"

#include "base/format.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

// Describes the engine-only nodes to the generic services, naming which members are children,
// texts or numbers, and gives these nodes their printed form and type. Prints recurse into
// children through StringOf, while a type is handed on from a child or a stored member and not
// worked out here.
void ArrayStore::DescribeFields(FieldList& out) {
  out.Add(ChildField("Array", Array));
  out.Add(ChildField("Index", Index));
  out.Add(ChildField("Value", Value));
}
void Callback::DescribeFields(FieldList&) {}
void SMTComment::DescribeFields(FieldList& out) { out.Add(TextField("Comment", Comment)); }
void VariableReference::DescribeFields(FieldList& out) {
  out.Add(TextField("Name", Name));
  out.Add(ChildField("Type", Type));
  out.Add(TextField("Reference", Reference));
  out.Add(Int64Field("ScopeLevelIndex", ScopeLevelIndex));
}

std::string ArrayStore::String() const {
  return "ArrayStore(" + StringOf(Array) + ", " + StringOf(Index) + ", " + StringOf(Value) + ")";
}
std::string Callback::String() const { return "Callback()"; }
std::string SMTComment::String() const { return "SMTComment(" + base::Format("%q", Comment) + ")"; }
// ScopeLevelIndex is described as a field but left out here, so two references that differ only in
// it print alike.
std::string VariableReference::String() const {
  return "VariableReference(" + Name + ", " + StringOf(Type) + ", " + Reference + ")";
}

base::Result<TypePtr> ArrayStore::ExpressionType(Scope& scope) {
  if (Array == nullptr) {
    // The return below dereferences Array, so control must not come back from here.
    // shared_from_this needs the node to be owned by a shared_ptr.
    base::Raise(NewInternal(errors::ErrNodeNotDefined, std::const_pointer_cast<Node>(shared_from_this())));
  }
  return Array->ExpressionType(scope);
}

base::Result<TypePtr> VariableReference::ExpressionType(Scope& /*scope*/) { return Type; }

}  // namespace quillmark::model::ast
