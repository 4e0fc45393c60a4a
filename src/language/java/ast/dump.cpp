// The readable dump of Java syntax trees, driven by the field table and
// written with an explicit stack.
#include "language/java/ast/dump.h"

#include "base/strconv.h"
#include "language/java/ast/fields.h"

namespace quillmark::language::java::ast {

namespace {

// One line to write: a node under a label, or a fixed text.
struct Item {
  // With a null node the label is the whole line, as in "Field: []".
  std::string label;
  // Not owned: the dumped tree must stay alive and unchanged while items wait on the stack.
  const Node* node = nullptr;
  std::size_t depth = 0;
};

std::string rangeText(const Range& r) {
  return std::to_string(r.BeginLine) + ":" + std::to_string(r.BeginColumn) + "-" + std::to_string(r.EndLine) + ":" +
         std::to_string(r.EndColumn);
}

// Collects the scalars of one record into its line and its children as items.
struct LineVisitor : fields::ChildForms<LineVisitor> {
  std::string& line;
  std::vector<Item>& children;
  std::size_t depth;

  LineVisitor(std::string& l, std::vector<Item>& c, std::size_t d) : line(l), children(c), depth(d) {}

  // A negative index marks a single child rather than a list element. A null child that is still
  // reported becomes a fixed text, for example "Types[2]: <nil>", and dumpTree goes no deeper
  // there.
  void Child(const char* name, std::ptrdiff_t index, const NodePtr& child) {
    std::string label = name;
    if (index >= 0) label += "[" + std::to_string(index) + "]";
    if (child == nullptr) label += ": <nil>";
    children.push_back({std::move(label), child.get(), depth + 1});
  }
  void EmptyOptionalList(const char* name) { children.push_back({std::string(name) + ": []", nullptr, depth + 1}); }
  // False is left out, so a missing name on the line means false.
  bool Bool(const char* name, const char*, bool value) {
    if (value) line += std::string(" ") + name + "=true";
    return true;
  }
  bool Text(const char* name, const char*, const std::string& value) {
    line += std::string(" ") + name + "=" + base::Quote(value);
    return true;
  }
  template <class E>
  bool Enum(const char* name, const char*, E value) {
    // None stands for an enumeration that was not set and is left out as well.
    if (value != E::None) line += std::string(" ") + name + "=" + std::string(String(value));
    return true;
  }
};

void dumpTree(std::string& out, Item root) {
  std::vector<Item> stack{std::move(root)};
  std::vector<Item> children;
  while (!stack.empty()) {
    Item item = std::move(stack.back());
    stack.pop_back();
    std::string line(item.depth * 2, ' ');
    line += item.label;
    if (item.node == nullptr) {
      out += line + "\n";
      continue;
    }
    if (!item.label.empty()) line += ": ";
    line += KindName(item.node->kind);
    if (item.node->Range.has_value()) line += " " + rangeText(*item.node->Range);
    // The vector is shared by all turns of the loop to reuse its memory, and the visitor only
    // appends to it.
    children.clear();
    LineVisitor v(line, children, item.depth);
    (void)fields::VisitFieldsOf(*item.node, v);
    // Written after the visit, because the visitor adds the scalar fields to this same line.
    out += line + "\n";
    // Pushed in reverse, so that the first child is popped first and its whole subtree is written
    // before the second child.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(std::move(*it));
  }
}

}  // namespace

std::string Dump(const Node& node) {
  std::string out;
  dumpTree(out, {"", &node, 0});
  return out;
}

std::string Dump(const File& file) {
  std::string out = "File " + base::Quote(file.FileName) + "\n";
  // Depth 1 indents the content by two blanks under the line of its file.
  if (file.Content != nullptr) dumpTree(out, {"Content", file.Content.get(), 1});
  return out;
}

std::string Dump(const std::vector<std::shared_ptr<File>>& files) {
  std::string out;
  for (const auto& f : files) {
    if (f != nullptr) out += Dump(*f);
  }
  return out;
}

}  // namespace quillmark::language::java::ast
