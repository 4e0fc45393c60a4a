// The lazy source-like printer of values. It reproduces the layout of the
// common Go "%# v" pretty printer: the same writer stack (an elastic tab
// writer per nesting level under an indenting writer), so that field values
// line up exactly as they do there; fields with zero values are left out.
#include "base/pretty.h"

#include <algorithm>
#include <memory>
#include <vector>
#include <string_view>

#include "base/format.h"
#include "base/strconv.h"

namespace quillmark::base {

PrettyValue PrettyValue::Bool(bool v, std::string type) {
  PrettyValue p;
  p.kind = Kind::Bool;
  p.bool_value = v;
  p.type_name = std::move(type);
  return p;
}

PrettyValue PrettyValue::Int(int64_t v, std::string type) {
  PrettyValue p;
  p.kind = Kind::Int;
  p.int_value = v;
  p.type_name = std::move(type);
  return p;
}

PrettyValue PrettyValue::Uint(uint64_t v, std::string type) {
  PrettyValue p;
  p.kind = Kind::Uint;
  p.uint_value = v;
  p.type_name = std::move(type);
  return p;
}

PrettyValue PrettyValue::Float(double v, std::string type) {
  PrettyValue p;
  p.kind = Kind::Float;
  p.float_value = v;
  p.type_name = std::move(type);
  return p;
}

PrettyValue PrettyValue::String(std::string v, std::string type) {
  PrettyValue p;
  p.kind = Kind::String;
  p.string_value = std::move(v);
  p.type_name = std::move(type);
  return p;
}

PrettyValue PrettyValue::Record(std::string type, std::vector<Field> fields) {
  PrettyValue p;
  p.kind = Kind::Record;
  p.type_name = std::move(type);
  p.fields = std::move(fields);
  return p;
}

PrettyValue PrettyValue::List(std::string type, std::vector<PrettyValue> elements) {
  PrettyValue p;
  p.kind = Kind::List;
  p.type_name = std::move(type);
  p.elements = std::move(elements);
  return p;
}

PrettyValue PrettyValue::Pointer(PrettyValue pointee) {
  PrettyValue p;
  p.kind = Kind::Pointer;
  p.elements.push_back(std::move(pointee));
  return p;
}

namespace {
class ValueData final : public Printable {
 public:
  explicit ValueData(PrettyValue v) : value_(std::move(v)) {}
  PrettyValue ToPretty() const override { return value_; }

 private:
  PrettyValue value_;
};
}  // namespace

DataPtr MakeData(PrettyValue value) { return std::make_shared<ValueData>(std::move(value)); }
DataPtr MakeData(std::string text) { return MakeData(PrettyValue::String(std::move(text))); }

}  // namespace quillmark::base


namespace quillmark::base {
namespace {

class Writer {
 public:
  virtual ~Writer() = default;
  virtual void Write(std::string_view s) = 0;
};

class StringWriter final : public Writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void Write(std::string_view s) override { out_ += s; }

 private:
  std::string& out_;
};

// Prefixes every line with one tab, which the enclosing tab writer turns into
// an empty first column: four spaces of indentation.
class IndentWriter final : public Writer {
 public:
  explicit IndentWriter(Writer& under) : under_(under) {}
  void Write(std::string_view s) override {
    for (char c : s) {
      if (bol_) under_.Write("\t");
      under_.Write(std::string_view(&c, 1));
      bol_ = c == '\n';
    }
  }

 private:
  Writer& under_;
  bool bol_ = true;
};

// An elastic tab writer (minimum cell width 4, padding 1, padded with
// spaces): tab-terminated cells of consecutive lines form columns as wide as
// their widest cell plus the padding; a line's last cell is not aligned.
class TabWriter final : public Writer {
 public:
  explicit TabWriter(Writer& under) : under_(under) {}
  void Write(std::string_view s) override { text_ += s; }

  void Flush() {
    if (text_.empty()) return;
    lines_.clear();
    std::string_view rest = text_;
    while (true) {
      size_t nl = rest.find('\n');
      std::string_view line = rest.substr(0, nl);
      std::vector<Cell> cells;
      size_t start = 0;
      while (true) {
        size_t tab = line.find('\t', start);
        std::string_view text = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        cells.push_back({std::string(text), runeWidth(text)});
        if (tab == std::string_view::npos) break;
        start = tab + 1;
      }
      if (nl == std::string_view::npos) {
        // The unterminated last line: an empty last cell was never started.
        if (cells.back().text.empty()) cells.pop_back();
        lines_.push_back(std::move(cells));
        break;
      }
      lines_.push_back(std::move(cells));
      rest.remove_prefix(nl + 1);
    }
    out_.clear();
    widths_.clear();
    format(0, lines_.size());
    text_.clear();
    under_.Write(out_);
  }

 private:
  static constexpr int kMinWidth = 4;
  static constexpr int kPadding = 1;

  struct Cell {
    std::string text;
    int width;
  };

  static int runeWidth(std::string_view s) {
    int n = 0;
    while (!s.empty()) {
      s.remove_prefix(static_cast<size_t>(std::max(1, DecodeRuneInString(s).size)));
      ++n;
    }
    return n;
  }

  void format(size_t line0, size_t line1) {
    size_t column = widths_.size();
    for (size_t i = line0; i < line1; ++i) {
      if (column + 1 >= lines_[i].size()) continue;
      writeLines(line0, i);
      line0 = i;
      int width = kMinWidth;
      for (; i < line1; ++i) {
        if (column + 1 >= lines_[i].size()) break;
        width = std::max(width, lines_[i][column].width + kPadding);
      }
      widths_.push_back(width);
      format(line0, i);
      widths_.pop_back();
      line0 = i;  // the line that ended the block has no cell in this column: ++i passes it
    }
    writeLines(line0, line1);
  }

  void writeLines(size_t line0, size_t line1) {
    for (size_t i = line0; i < line1; ++i) {
      const auto& line = lines_[i];
      for (size_t j = 0; j < line.size(); ++j) {
        out_ += line[j].text;
        if (j < widths_.size()) out_.append(static_cast<size_t>(std::max(0, widths_[j] - line[j].width)), ' ');
      }
      if (i + 1 < lines_.size()) out_ += '\n';
    }
  }

  Writer& under_;
  std::string text_;
  std::string out_;
  std::vector<std::vector<Cell>> lines_;
  std::vector<int> widths_;
};

using K = PrettyValue::Kind;

bool isScalar(const PrettyValue& v) {
  return v.kind == K::Bool || v.kind == K::Int || v.kind == K::Uint || v.kind == K::Float || v.kind == K::String;
}

// Whether a value's form makes the enclosing record, list or map print one
// entry per line: nested values, and typed scalars (values held in an
// interface, shown with their type).
bool canExpand(const PrettyValue& v) {
  if (isScalar(v)) return !v.type_name.empty();
  return true;
}

bool isZero(const PrettyValue& v) {
  switch (v.kind) {
    case K::Nil: return true;
    case K::Bool: return !v.bool_value;
    case K::Int: return v.int_value == 0;
    case K::Uint: return v.uint_value == 0;
    case K::Float: return v.float_value == 0;
    case K::String: return v.string_value.empty();
    case K::Record:
      for (const auto& f : v.fields) {
        if (!isZero(f.value)) return false;
      }
      return true;
    case K::List: return v.elements.empty();
    case K::Map: return v.fields.empty();
    case K::Pointer: return v.elements.empty();
  }
  return true;
}

// The element type of a list type name ("[]ast.Expr" -> "ast.Expr"), or of a
// map's values ("map[string]int" -> "int").
std::string_view elementType(std::string_view type) {
  if (type.rfind("map[", 0) == 0) {
    int depth = 0;
    for (size_t i = 3; i < type.size(); ++i) {
      if (type[i] == '[') depth++;
      if (type[i] == ']' && --depth == 0) return type.substr(i + 1);
    }
    return {};
  }
  if (!type.empty() && type[0] == '[') {
    size_t close = type.find(']');
    return close == std::string_view::npos ? std::string_view{} : type.substr(close + 1);
  }
  return {};
}

// An element shows its type when it is not of the static element type, as a
// value held in a list of interfaces does.
bool showElementType(const PrettyValue& e, std::string_view elemType) {
  return !e.type_name.empty() && e.type_name != elemType;
}

class Printer {
 public:
  Printer(TabWriter* tw, Writer* w, int depth) : tw_(tw), w_(w), depth_(depth) {}

  void PrintValue(const PrettyValue& v, bool showType) {
    if (depth_ > 10) {
      write("!%v(DEPTH EXCEEDED)");
      return;
    }
    switch (v.kind) {
      case K::Nil: write("nil"); return;
      case K::Bool: printInline(v, v.bool_value ? "true" : "false", showType); return;
      case K::Int: printInline(v, std::to_string(v.int_value), showType); return;
      case K::Uint: printInline(v, "0x" + FormatUint(v.uint_value, 16), showType); return;
      case K::Float: printInline(v, Format("%#v", v.float_value), showType); return;
      case K::String: write(Quote(v.string_value)); return;
      case K::Pointer:
        if (v.elements.empty()) {
          write("nil");
          return;
        }
        {
          Printer pp(tw_, w_, depth_ + 1);
          pp.write("&");
          pp.PrintValue(v.elements[0], true);
        }
        return;
      case K::Record: printRecord(v, showType); return;
      case K::List: printList(v, showType); return;
      case K::Map: printMap(v, showType); return;
    }
  }

 private:
  void write(std::string_view s) { w_->Write(s); }

  void printInline(const PrettyValue& v, const std::string& text, bool showType) {
    if (showType && !v.type_name.empty()) {
      write(v.type_name);
      write("(");
      write(text);
      write(")");
    } else {
      write(text);
    }
  }

  // Prints the entries of a record, list or map between braces: inline and
  // comma-separated, or one per line through a nested tab writer.
  template <class Entry>
  void printEntries(size_t n, bool expand, Entry&& entry) {
    write("{");
    if (expand) {
      write("\n");
      TabWriter tw(*w_);
      IndentWriter iw(tw);
      Printer pp(&tw, &iw, depth_);
      for (size_t i = 0; i < n; ++i) {
        entry(pp, i, true);
        pp.write(",\n");
      }
      tw.Flush();
    } else {
      for (size_t i = 0; i < n; ++i) {
        entry(*this, i, false);
        if (i + 1 < n) write(", ");
      }
    }
    write("}");
  }

  void printRecord(const PrettyValue& v, bool showType) {
    if (showType) write(v.type_name);
    std::vector<const PrettyValue::Field*> present;
    bool expand = false;
    for (const auto& f : v.fields) {
      if (isZero(f.value)) continue;
      present.push_back(&f);
      expand = expand || canExpand(f.value);
    }
    printEntries(present.size(), expand, [&](Printer& p, size_t i, bool expanded) {
      p.write(present[i]->name);
      p.write(expanded ? ":\t" : ":");
      // Lists and maps in fields print without their type, records with it.
      const PrettyValue& value = present[i]->value;
      p.PrintValue(value, value.kind != K::List && value.kind != K::Map);
    });
  }

  void printList(const PrettyValue& v, bool showType) {
    if (showType) write(v.type_name);
    std::string_view elemType = elementType(v.type_name);
    bool expand = false;
    for (const auto& e : v.elements) expand = expand || canExpand(e);
    if (v.elements.empty()) {
      // Without elements the element type decides, as far as its name tells.
      expand = !elemType.empty() && (elemType[0] == '*' || elemType[0] == '[' || elemType.rfind("map[", 0) == 0 ||
                                     elemType.rfind("interface", 0) == 0);
    }
    printEntries(v.elements.size(), expand, [&](Printer& p, size_t i, bool) {
      const PrettyValue& e = v.elements[i];
      p.PrintValue(e, showElementType(e, elemType));
    });
  }

  void printMap(const PrettyValue& v, bool showType) {
    if (showType) write(v.type_name);
    std::string_view elemType = elementType(v.type_name);
    bool expand = false;
    for (const auto& f : v.fields) expand = expand || canExpand(f.value);
    printEntries(v.fields.size(), expand, [&](Printer& p, size_t i, bool expanded) {
      if (i < v.map_keys.size()) {
        p.PrintValue(v.map_keys[i], false);
      } else {
        p.write(Quote(v.fields[i].name));
      }
      p.write(expanded ? ":\t" : ":");
      p.PrintValue(v.fields[i].value, showElementType(v.fields[i].value, elemType));
    });
  }

  TabWriter* tw_;
  Writer* w_;
  int depth_;
};

}  // namespace

std::string PrettyFormat(const PrettyValue& value) {
  std::string out;
  StringWriter sw(out);
  TabWriter tw(sw);
  Printer p(&tw, &tw, 0);
  p.PrintValue(value, true);
  tw.Flush();
  return out;
}

std::string PrettyFormat(const DataPtr& data) { return data == nullptr ? "nil" : PrettyFormat(data->ToPretty()); }

}  // namespace quillmark::base
