// Small helpers shared by the expression kinds' own files: the node itself as
// a shared pointer, error data holding several values, and kind tests.
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/pretty.h"
#include "model/ast/kinds.h"

namespace quillmark::model::ast::exprs {

// The node as a shared pointer of its own kind.
template <class T>
[[nodiscard]] std::shared_ptr<T> Self(T* n) {
  return std::dynamic_pointer_cast<T>(n->shared_from_this());
}

// Error data listing several values (an absent one prints as nil).
class ListData final : public base::Printable {
 public:
  explicit ListData(std::vector<base::DataPtr> items) : items_(std::move(items)) {}
  [[nodiscard]] base::PrettyValue ToPretty() const override {
    std::vector<base::PrettyValue> out;
    out.reserve(items_.size());
    for (const auto& i : items_) out.push_back(i != nullptr ? i->ToPretty() : base::PrettyValue::Nil());
    return base::PrettyValue::List("[]interface {}", std::move(out));
  }

 private:
  std::vector<base::DataPtr> items_;
};
[[nodiscard]] inline base::DataPtr MakeList(std::vector<base::DataPtr> items) {
  return std::make_shared<ListData>(std::move(items));
}

// The primitive t when it is one, else null.
[[nodiscard]] inline TypePrimitive* AsPrimitive(const TypePtr& t) { return dynamic_cast<TypePrimitive*>(t.get()); }
[[nodiscard]] inline bool IsPrimitiveKind(const TypePtr& t, TypePrimitiveKind kind) {
  auto* p = AsPrimitive(t);
  return p != nullptr && p->Kind == kind;
}
// Whether t is a struct type carrying the interface modifier.
[[nodiscard]] inline bool IsInterfaceStruct(const TypePtr& t) {
  auto* s = dynamic_cast<TypeStruct*>(t.get());
  return s != nullptr && s->IsInterface();
}

}  // namespace quillmark::model::ast::exprs
