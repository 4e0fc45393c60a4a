// Term construction and the one-line and indented printers.
#include "model/smtlib/term.h"

#include "base/error.h"

namespace quillmark::model::smtlib {

namespace {

// Builds terms from the leaves up and prints them on one line or indented. Each list stores its
// one-line width when it is made, so the indented printer can tell whether a list fits without
// rendering it first. The Formatter carries the output and the current depth through the
// recursion, and narrow or very deep lists are handed to the one-line printer.
struct Formatter {
  std::string buffer;
  int indentLevel = 0;

  void indent() { buffer.append(static_cast<size_t>(indentLevel) * 2, ' '); }
};

void formatTermOneLine(const Term& term, std::string& out) {
  if (term.IsAtom()) {
    out += term.Value();
    return;
  }
  out += '(';
  bool first = true;
  for (const auto& child : term.Children()) {
    if (!first) out += ' ';
    first = false;
    formatTermOneLine(*child, out);
  }
  out += ')';
}

void formatTermPretty(const Term& term, bool indentThisLine, Formatter& f) {
  if (term.IsAtom()) {
    if (indentThisLine) f.indent();
    f.buffer += term.Value();
    return;
  }
  if (term.width() < smallExpressionLengthLimit || f.indentLevel > deepestIndentedLevel) {
    if (indentThisLine) f.indent();
    formatTermOneLine(term, f.buffer);
    return;
  }
  // A wide list: the opening parenthesis is always written at this level's
  // indentation (empty at the top level).
  f.indent();
  f.buffer += '(';
  const auto& children = term.Children();
  // A first child that is a list starts on its own line. So a wide list inside another one always
  // begins a line, and indenting it without a check is right.
  bool firstOnOwnLine = !children.empty() && !children.front()->IsAtom();
  if (firstOnOwnLine) f.buffer += '\n';
  ++f.indentLevel;
  for (size_t i = 0; i < children.size(); ++i) {
    formatTermPretty(*children[i], i > 0 || firstOnOwnLine, f);
    if (i + 1 < children.size()) f.buffer += '\n';
  }
  --f.indentLevel;
  f.buffer += ')';
}

}  // namespace

std::string Term::String() const {
  Formatter f;
  f.buffer.reserve(static_cast<size_t>(width_) + 16);
  formatTermPretty(*this, false, f);
  // The buffer is a member of a local, so without the move it would be copied.
  return std::move(f.buffer);
}

std::string Term::StringOneLine() const {
  std::string out;
  out.reserve(static_cast<size_t>(width_));
  formatTermOneLine(*this, out);
  return out;
}

TermPtr Atom(std::string value) {
  // The size is read before the value is moved away, and it counts bytes, not characters.
  auto width = static_cast<int64_t>(value.size());
  return std::make_shared<const Term>(std::move(value), std::vector<TermPtr>{}, width);
}

TermPtr List(std::vector<TermPtr> children) {
  // Starts with the two parentheses; (f x) gives 2 + 1 + 1 + 1 = 5.
  int64_t width = 2;
  for (size_t i = 0; i < children.size(); ++i) {
    // The printers dereference children unchecked, so a null one is stopped here.
    if (children[i] == nullptr) base::Raise("smtlib: null child in list");
    width += children[i]->width() + (i > 0 ? 1 : 0);
  }
  return std::make_shared<const Term>(std::string(), std::move(children), width);
}

std::string FormatTopLevel(const TermPtr& term) {
  std::string text = term->String();
  text += '\n';
  return text;
}

}  // namespace quillmark::model::smtlib
