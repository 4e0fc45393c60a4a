// SMT-LIB v2 terms (atoms and lists) and their printer. Every formula the
// encoder writes is built from these immutable, shared terms.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillmark::model::smtlib {

class Term;
using TermPtr = std::shared_ptr<const Term>;

// A list whose one-line form is shorter than this prints on one line.
inline constexpr int64_t smallExpressionLengthLimit = 80;
// A list nested deeper than this prints on one line: indenting a chain of
// thousands of nested terms (the element stores of a long table) would make
// the text grow with the square of its depth.
inline constexpr int64_t deepestIndentedLevel = 64;

// One SMT-LIB term: an atom (non-empty Value) or a list (empty Value, any
// number of children). Immutable once made; children are shared, never copied.
class Term {
 public:
  Term(std::string value, std::vector<TermPtr> children, int64_t width)
      : value_(std::move(value)), children_(std::move(children)), width_(width) {}

  [[nodiscard]] const std::string& Value() const { return value_; }
  [[nodiscard]] const std::vector<TermPtr>& Children() const { return children_; }
  // Byte length of the one-line form, fixed when the term was made.
  [[nodiscard]] int64_t width() const { return width_; }
  [[nodiscard]] bool IsAtom() const { return !value_.empty(); }

  // The indented form, without a trailing line break.
  [[nodiscard]] std::string String() const;
  // The one-line form.
  [[nodiscard]] std::string StringOneLine() const;

 private:
  std::string value_;
  std::vector<TermPtr> children_;
  int64_t width_;
};

// A new atom. An empty value makes an empty list (an atom needs a text).
[[nodiscard]] TermPtr Atom(std::string value);
// A new list over children (kept as given). Null children are not allowed.
[[nodiscard]] TermPtr List(std::vector<TermPtr> children);
template <class... T>
[[nodiscard]] TermPtr List(T... children) {
  return List(std::vector<TermPtr>{std::move(children)...});
}

// The indented form of term followed by one line break: a command line.
[[nodiscard]] std::string FormatTopLevel(const TermPtr& term);

}  // namespace quillmark::model::smtlib
