// Kind names, enumeration spellings and the operations on common records.
#include "language/java/ast/syntax.h"

#include <array>

#include "base/error.h"
#include "language/java/ast/fields.h"

namespace quillmark::language::java::ast {

std::string_view KindName(Kind kind) {
  static constexpr std::array names = {
#define QM_JAVA_RECORD(R, ...) std::string_view(#R),
#define QM_JAVA_FIELD(F, key, form, T)
#define QM_JAVA_END(R)
#include "language/java/ast/records.def"
  };
  return names.at(static_cast<std::size_t>(kind));
}

#define QM_JAVA_ENUM(E)                 \
  std::string_view String(E value) {    \
    switch (value) {                    \
      case E::None:                     \
        return "";
#define QM_JAVA_ENUM_VALUE(E, V, java, json) \
  case E::V:                                 \
    return java;
#define QM_JAVA_ENUM_END(E) \
  }                         \
  return "";                \
  }
#include "language/java/ast/enums.def"

model::ast::location::Range Range::Location() const {
  return {{BeginLine, BeginColumn}, {EndLine, EndColumn}};
}

model::ast::location::CompactFileRange Range::CompactFileRange(const model::ast::location::FileSet* fileSet,
                                                               std::string_view /*fileName*/) const {
  // Begin is packed (and checked) before end.
  auto pack = [fileSet](int64_t line, int64_t column) {
    auto packed = model::ast::location::NewCompactFileLocationWithoutFile(fileSet, {"", line, column});
    // The model packs column -1 as column + 1 = 0; a Java column is never
    // negative, so that is refused as well.
    if (column < 0) base::Raise("negative line or column");
    return packed;
  };
  auto start = pack(BeginLine, BeginColumn);
  auto end = pack(EndLine, EndColumn);
  return {start, end};
}

BinaryExpr::~BinaryExpr() {
  // Unlinks the left chain one link at a time, so that a long chain (a string
  // concatenation of thousands of terms) is not destroyed recursively. A link
  // that another tree still holds stays alive there and ends the loop.
  ExpressionPtr next = std::move(Left);
  while (next != nullptr && next->kind == Kind::BinaryExpr && next.use_count() == 1) {
    ExpressionPtr after = std::move(static_cast<BinaryExpr*>(next.get())->Left);
    next = std::move(after);
  }
}

namespace {

bool hasKeyword(const Modifiers& modifiers, ModifierKeyword keyword) {
  for (const auto& m : modifiers) {
    if (m != nullptr && m->Keyword == keyword) return true;
  }
  return false;
}

// Hands the children of one record to a callback.
struct ChildVisitor : fields::ChildForms<ChildVisitor> {
  const std::function<void(std::string_view, std::ptrdiff_t, const NodePtr&)>& visit;

  explicit ChildVisitor(const std::function<void(std::string_view, std::ptrdiff_t, const NodePtr&)>& v) : visit(v) {}
  void Child(const char* name, std::ptrdiff_t index, const NodePtr& child) {
    if (child != nullptr) visit(name, index, child);
  }
};

}  // namespace

bool IsAbstract(const Modifiers& modifiers) { return hasKeyword(modifiers, ModifierKeyword::Abstract); }
bool IsStatic(const Modifiers& modifiers) { return hasKeyword(modifiers, ModifierKeyword::Static); }

void ForEachChild(const Node& node,
                  const std::function<void(std::string_view field, std::ptrdiff_t index, const NodePtr& child)>& visit) {
  ChildVisitor v(visit);
  (void)fields::VisitFieldsOf(node, v);
}

std::string FullyQualifiedName(const Name& name) {
  std::vector<const std::string*> parts;
  for (const Name* n = &name; n != nullptr; n = n->Qualifier.get()) parts.push_back(&n->Identifier);
  std::string out;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (it != parts.rbegin()) out += '.';
    out += **it;
  }
  return out;
}

bool Equal(const ClassOrInterfaceType& a, const ClassOrInterfaceType& b) {
  const ClassOrInterfaceType* x = &a;
  const ClassOrInterfaceType* y = &b;
  while (x != nullptr && y != nullptr) {
    const std::string none;
    const std::string& nx = x->Name != nullptr ? x->Name->Identifier : none;
    const std::string& ny = y->Name != nullptr ? y->Name->Identifier : none;
    if (nx != ny) return false;
    x = x->Scope.get();
    y = y->Scope.get();
  }
  return true;
}

bool ReferenceTypesEqual(const ReferenceType& a, const ReferenceType& b) {
  const auto* x = As<ClassOrInterfaceType>(&a);
  const auto* y = As<ClassOrInterfaceType>(&b);
  if (x != nullptr && y != nullptr) return Equal(*x, *y);
  if (x != nullptr || y != nullptr) return false;
  return &a == &b;
}

bool Equal(const ImportDeclaration& a, const ImportDeclaration& b) {
  const Name* x = a.Name.get();
  const Name* y = b.Name.get();
  if ((x == nullptr) != (y == nullptr)) return false;
  if (x != nullptr && (x->Qualifier != y->Qualifier || x->Identifier != y->Identifier)) return false;
  return a.IsStatic == b.IsStatic && a.IsAsterisk == b.IsAsterisk;
}

}  // namespace quillmark::language::java::ast
