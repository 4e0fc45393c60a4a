// ReadableAST: the debugging dump of a syntax node.
#include <sstream>
#include <string>

#include "base/strconv.h"
#include "language/golang/ast/fields.h"
#include "language/golang/ast/load.h"

namespace quillmark::language::golang::ast {

namespace {

// Writes one node per call, recursing along the tree. Below kMaxDepth levels
// a node is written as its form alone: a dump is error data, and a long chain
// of operators must not exhaust the stack.
class Dumper {
 public:
  static constexpr int kMaxDepth = 100;

  std::string Text() const { return out_.str(); }

  void Node_(const Node& n) {
    if (depth_ >= kMaxDepth) {
      out_ << n.Name() << " {...}";
      return;
    }
    out_ << n.Name() << " {\n";
    ++depth_;
    if (n.pos != NoPos) Scalar("Pos", std::to_string(n.pos));
    if (n.end != NoPos) Scalar("End", std::to_string(n.end));
    Fields(n);
    --depth_;
    Indent();
    out_ << "}";
  }

 private:
  void Indent() {
    for (int i = 0; i < depth_; ++i) out_ << ".  ";
  }
  void Scalar(const char* name, const std::string& value) {
    Indent();
    out_ << name << ": " << value << "\n";
  }
  void Str(const char* name, const std::string& value) {
    if (!value.empty()) Scalar(name, base::Quote(value));
  }
  void Off(const char* name, Offset value) {
    if (value != NoPos) Scalar(name, std::to_string(value));
  }
  void Flag(const char* name, bool value) {
    if (value) Scalar(name, "true");
  }
  void Child(const char* name, const Node* n) {
    if (n == nullptr) return;
    Indent();
    out_ << name << ": ";
    Node_(*n);
    out_ << "\n";
  }
  template <class T>
  void Children(const char* name, const std::vector<std::unique_ptr<T>>& list) {
    if (list.empty()) return;
    Indent();
    out_ << name << ": [\n";
    ++depth_;
    for (std::size_t i = 0; i < list.size(); ++i) {
      Indent();
      out_ << i << ": ";
      if (list[i] == nullptr) {
        out_ << "nil";
      } else {
        Node_(*list[i]);
      }
      out_ << "\n";
    }
    --depth_;
    Indent();
    out_ << "]\n";
  }

  struct Members;
  void Fields(const Node& n);

  std::ostringstream out_;
  int depth_ = 0;
};

// Shows the members of the node table marked for the dump, each as its kind
// asks: absent children, empty texts and lists, false flags and missing
// offsets are left out.
struct Dumper::Members {
  Dumper& d;

  static const char* Label(const char* key, Uses uses) { return uses.label != nullptr ? uses.label : key; }

  template <class T>
  bool operator()(fields::tag::Child, const char* key, const std::unique_ptr<T>& m, Uses uses) {
    if (uses.Has(use::Dump)) d.Child(Label(key, uses), m.get());
    return true;
  }
  template <class T>
  bool operator()(fields::tag::List, const char* key, const std::vector<std::unique_ptr<T>>& m, Uses uses) {
    if (uses.Has(use::Dump)) d.Children(Label(key, uses), m);
    return true;
  }
  bool operator()(fields::tag::Text, const char* key, const std::string& m, Uses uses) {
    if (uses.Has(use::Dump)) d.Str(Label(key, uses), m);
    return true;
  }
  bool operator()(fields::tag::Bool, const char* key, bool m, Uses uses) {
    if (uses.Has(use::Dump)) d.Flag(Label(key, uses), m);
    return true;
  }
  bool operator()(fields::tag::Offset, const char* key, Offset m, Uses uses) {
    if (uses.Has(use::Dump)) d.Off(Label(key, uses), m);
    return true;
  }
  bool operator()(fields::tag::ChanDir, const char* key, int m, Uses uses) {
    if (uses.Has(use::Dump)) d.Scalar(Label(key, uses), std::to_string(m));
    return true;
  }
  // Object ids, absent markers and type information are not shown.
  template <class Tag, class M>
  bool operator()(Tag, const char*, const M&, Uses) {
    return true;
  }
};

void Dumper::Fields(const Node& node) {
  if (const auto* e = dynamic_cast<const Expr*>(&node); e != nullptr && e->value.has_value()) {
    Str("Value", e->value->text);
  }
  Members members{*this};
  fields::VisitFieldsOf(node, members);
}

}  // namespace

std::string ReadableAST(const Node& node) {
  Dumper d;
  d.Node_(node);
  return d.Text() + "\n";
}

}  // namespace quillmark::language::golang::ast
