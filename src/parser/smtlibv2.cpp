// The answer reader: grouping, let resolution, verdicts and tables, array
// models and string literals.
#include "parser/smtlibv2.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "mathutil/mathutil.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::parser {

using base::ErrorPtr;
using base::MakeData;
using base::PrettyValue;
using model::errors::NewInternalError;

namespace {

// Wraps a specific error in an internal error that carries the offending item or text. keyIndex
// and the two string converters return their errors bare instead, so both shapes can reach a
// caller.
ErrorPtr fail(const ErrorPtr& err, base::DataPtr data) { return NewInternalError(err, std::move(data)); }

base::DataPtr textData(std::string_view text) { return MakeData(PrettyValue::String(std::string(text))); }

base::DataPtr itemData(const ItemPtr& item) { return item; }

// One shared empty list, used as error data where a list was expected and something else was
// found.
const ItemPtr& emptyList() {
  static const ItemPtr empty = Item::MakeList({});
  return empty;
}

bool isSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85 || c == 0xA0;
}

std::string_view trimSpace(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && isSpace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && isSpace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes above 0x7F may have as plain char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isText(const ItemPtr& item, std::string_view text) { return item->IsText() && item->Text() == text; }

// ---- grouping and let resolution ----

// Checks a let list once it has ended (its elements already read, names
// already replaced) and gives its body.
base::Result<ItemPtr> resolveLet(const ItemPtr& let) {
  // By now the names in the body have been swapped for their items, so resolving means picking the
  // third item. For (let ((a (f x))) (g a)) the items are let, ((a (f x))) and (g (f x)), and the
  // last one is the result.
  const auto& items = let->Items();
  if (items.size() != 3) return fail(ErrUnexpectedItemCount, itemData(let));
  if (!isText(items[0], "let")) return fail(ErrUnexpectedCommand, itemData(let));
  if (!items[1]->IsList() || !items[2]->IsList()) return fail(ErrExpectedGroup, itemData(let));
  // bindAll silently gives up on an ill-formed binding, so the error has to be raised here;
  // otherwise the let would yield a body with names left unreplaced.
  for (const auto& binding : items[1]->Items()) {
    if (!binding->IsList()) return fail(ErrExpectedGroup, itemData(emptyList()));
    if (binding->Items().size() != 2) return fail(ErrUnexpectedItemCount, itemData(binding));
    if (!binding->Items()[0]->IsText()) return fail(ErrExpectedString, itemData(binding));
  }
  return items[2];
}

// Reads groups without recursion: the solver nests its answers deeply (an
// array model of 100,000 entries is some 25,000 lets inside each other).
//
// Lets are resolved while reading rather than by rewriting finished bodies:
// once a let's bindings have been read (in the scope outside it), every later
// atom of its body that names a binding is replaced by the bound item itself,
// shared, not copied. That is what resolving the innermost let first and
// substituting outwards gives, but in one pass: rewriting bodies again for
// every enclosing let costs time exponential in the nesting when each binding
// is used twice.
class Reader {
 public:
  Reader(std::string_view text, size_t pos) : text_(text), pos_(pos) {}

  // Reads the list that starts at the "(" at pos.
  base::Result<ItemPtr> ReadList() {
    // One frame per list still open, innermost last. The first frame stands for the list whose "("
    // is at pos_, so the vector is not empty until the matching ")" has been read.
    std::vector<Frame> frames;
    frames.emplace_back();
    ++pos_;  // "("
    for (;;) {
      while (pos_ < text_.size() && isSpace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      if (pos_ >= text_.size()) return fail(ErrUnterminatedGroup, textData(text_));
      char c = text_[pos_];
      if (c == '(') {
        ++pos_;
        // The child's role is settled before emplace_back, which may move the frames and leave
        // parent dangling. In (let ((a 1)) …) the list after let becomes Bindings, as its parent
        // holds one item by then, and (a 1) inside it becomes Binding.
        const Frame& parent = frames.back();
        Role role = Role::Plain;
        if (parent.role == Role::Let && parent.items.size() == 1) role = Role::Bindings;
        if (parent.role == Role::Bindings) role = Role::Binding;
        frames.emplace_back().role = role;
        continue;
      }
      if (c != ')') {
        auto atom = readAtom();
        if (!atom.ok()) return atom.err;
        Frame& frame = frames.back();
        // Without this test, a let that rebinds a name of an enclosing let would have that name
        // replaced by the outer item, and the inner binding would be lost.
        if (frame.items.empty() && (atom.value == "let" || frame.role == Role::Binding)) {
          // The head of a let and the name of a binding are never replaced.
          if (atom.value == "let") frame.role = Role::Let;
          frame.items.push_back(Item::MakeText(std::move(atom.value)));
        } else {
          frame.items.push_back(lookUp(std::move(atom.value)));
        }
        continue;
      }
      ++pos_;  // ")"
      Frame frame = std::move(frames.back());
      frames.pop_back();
      // The names go out of scope before the finished list joins its parent, so later siblings of
      // the let see the outer binding, or plain text, again.
      for (const auto& name : frame.scoped) unbind(name);
      ItemPtr list = Item::MakeList(std::move(frame.items));
      if (frame.role == Role::Let) {
        auto body = resolveLet(list);
        if (!body.ok()) return body.err;
        list = std::move(body.value);
      }
      // Once the outermost list is closed, pos_ stands just after its ")", which is the end that
      // ParseSMTLibv2ParenthesisGroup reports.
      if (frames.empty()) return list;
      Frame& parent = frames.back();
      parent.items.push_back(std::move(list));
      // At this moment the let holds its head and its bindings, so the names take effect for the
      // body but had none on the bindings. In (let ((a 1) (b a)) …), b is bound to what a meant
      // outside the let.
      if (parent.role == Role::Let && parent.items.size() == 2) bindAll(parent);
    }
  }

  [[nodiscard]] size_t pos() const { return pos_; }

 private:
  enum class Role {
    Plain,
    Let,       // a list whose first atom is "let"
    Bindings,  // the second element of a let
    Binding,   // an element of that
  };
  struct Frame {
    std::vector<ItemPtr> items;
    Role role = Role::Plain;
    std::vector<std::string> scoped;  // names bound by this let, unbound when it ends
  };

  // A string literal (quotes kept), a quoted symbol (bars dropped) or a plain atom.
  base::Result<std::string> readAtom() {
    size_t start = pos_;
    if (text_[pos_] == '"') {
      for (++pos_;; ++pos_) {
        if (pos_ >= text_.size()) return fail(ErrUnterminatedGroup, textData(text_));
        if (text_[pos_] != '"') continue;
        // Two quotes in a row are an escaped quote and don't end the literal: "a""b" is read as
        // one atom of six characters, in the raw form that SMTLibv2StringToGo takes.
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
          ++pos_;
          continue;
        }
        break;
      }
      ++pos_;  // closing quote
      return std::string(text_.substr(start, pos_ - start));
    }
    if (text_[pos_] == '|') {
      // There are no escapes between bars, so the next bar ends the symbol, and spaces or
      // parentheses before it belong to the name. From |a b| the atom is the three characters a b.
      size_t close = text_.find('|', pos_ + 1);
      if (close == std::string_view::npos) return fail(ErrUnterminatedGroup, textData(text_));
      pos_ = close + 1;
      return std::string(text_.substr(start + 1, close - start - 1));
    }
    while (pos_ < text_.size() && text_[pos_] != ')' && !isSpace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  ItemPtr lookUp(std::string atom) const {
    if (!bound_.empty()) {
      auto it = bound_.find(atom);
      // The last item is the binding of the innermost let. Calling back() is valid because unbind
      // erases a name as soon as its vector is empty.
      if (it != bound_.end()) return it->second.back();
    }
    return Item::MakeText(std::move(atom));
  }

  // Binds the names of a let whose bindings have just been read. Ill-formed
  // bindings bind nothing: the let fails when it ends.
  void bindAll(Frame& let) {
    const ItemPtr& bindings = let.items[1];
    if (!bindings->IsList()) return;
    // Collecting in a table first has a second use: an ill-formed binding makes the function
    // return before bound_ is touched. A name given twice is also pushed just once, which matches
    // its single entry in scoped and the single pop in unbind.
    std::map<std::string, ItemPtr> table;  // a later binding of a name wins
    for (const auto& binding : bindings->Items()) {
      if (!binding->IsList() || binding->Items().size() != 2 || !binding->Items()[0]->IsText()) return;
      table[binding->Items()[0]->Text()] = binding->Items()[1];
    }
    for (auto& [name, item] : table) {
      bound_[name].push_back(std::move(item));
      let.scoped.push_back(name);
    }
  }

  void unbind(const std::string& name) {
    // The name is present without a check: scoped holds names that bindAll pushed, and a let pops
    // its own when it closes, in the reverse order of nesting.
    auto it = bound_.find(name);
    it->second.pop_back();
    if (it->second.empty()) bound_.erase(it);
  }

  // A view, not a copy, so the text must outlive the reader.
  std::string_view text_;
  size_t pos_;
  // The items bound to each name by the lets being read, innermost last.
  std::map<std::string, std::vector<ItemPtr>, std::less<>> bound_;
};

// ---- array models ----

class ArrayData final : public base::Printable {
 public:
  // The list pointer and the mappings are kept by value, since the error that carries this data
  // can outlive the call that failed.
  ArrayData(ItemPtr list, int64_t size, const Mappings& mappings) : list_(std::move(list)), size_(size), mappings_(mappings) {}
  [[nodiscard]] PrettyValue ToPretty() const override {
    PrettyValue mappings;
    mappings.kind = PrettyValue::Kind::Map;
    mappings.type_name = "map[string]interface {}";
    for (const auto& [name, item] : mappings_) {
      // The key and the field are added together so that both sequences have the same order.
      mappings.map_keys.push_back(PrettyValue::String(name));
      mappings.fields.emplace_back(name, item->ToPretty());
    }
    return PrettyValue::List("[]interface {}",
                             {list_ ? list_->ToPretty() : PrettyValue::Nil(), PrettyValue::Int(size_), mappings});
  }

 private:
  ItemPtr list_;
  int64_t size_;
  Mappings mappings_;
};

using Pending = std::vector<std::pair<ItemPtr, ItemPtr>>;

// Accepts String and (_ BitVec n) for n of 8, 32 or 64. With another sort, Int included,
// interpretArrayFunction rejects the parameter list.
bool isArrayIndexSort(const ItemPtr& sort) {
  if (isText(sort, "String")) return true;
  if (!sort->IsList() || sort->Items().size() != 3) return false;
  const auto& s = sort->Items();
  return isText(s[0], "_") && isText(s[1], "BitVec") &&
         (isText(s[2], "8") || isText(s[2], "32") || isText(s[2], "64"));
}

// Whether the item is (= variable key) with a literal key, giving the key.
const Item* indexEquality(const ItemPtr& item, const std::string& variable) {
  if (!item->IsList() || item->Items().size() != 3 || !isText(item->Items()[0], "=")) return nullptr;
  const auto& a = item->Items()[1];
  const auto& b = item->Items()[2];
  // The variable may stand on either side: for i, both (= i #x05) and (= #x05 i) give #x05. The
  // pointer returned points into item and is valid no longer than item is.
  if (isText(a, variable) && b->IsText()) return b.get();
  if (isText(b, variable) && a->IsText()) return a.get();
  return nullptr;
}

// A boolean array's function: a disjunction of index equalities holds true at
// those keys and false elsewhere; its negation, or a conjunction of negated
// equalities, the other way round.
ErrorPtr interpretBooleanArrayFunction(Pending& pending, ItemPtr& defaultValue, const std::string& variable,
                                       const ItemPtr& body) {
  // Collects the keys of a set, or gives false when a term has the wrong form. A set that isn't
  // headed by the joint counts as one single term, so (= i #x01) is a disjunction of one. On
  // false, out may be partly filled; the code below then returns without using it.
  auto keys = [&](const ItemPtr& set, bool negatedTerms, std::vector<ItemPtr>& out) -> bool {
    std::vector<ItemPtr> terms = {set};
    const std::string joint = negatedTerms ? "and" : "or";
    if (set->IsList() && !set->Items().empty() && isText(set->Items()[0], joint)) {
      terms.assign(set->Items().begin() + 1, set->Items().end());
    }
    for (ItemPtr term : terms) {
      if (negatedTerms) {
        if (!term->IsList() || term->Items().size() != 2 || !isText(term->Items()[0], "not")) return false;
        term = term->Items()[1];
      }
      const Item* key = indexEquality(term, variable);
      if (key == nullptr) return false;
      // indexEquality gives a bare pointer without ownership, so the key gets a text item of its
      // own.
      out.push_back(Item::MakeText(key->Text()));
    }
    return true;
  };
  std::vector<ItemPtr> found;
  bool value = true;
  // The caller has checked that body has a first item. A lone (not (= i #x02)) also takes this
  // branch, with the one equality as its set.
  if (isText(body->Items()[0], "not") && body->Items().size() == 2) {
    value = false;
    if (!keys(body->Items()[1], false, found)) return fail(ErrInvalidArrayModel, itemData(body));
  } else if (isText(body->Items()[0], "and")) {
    value = false;
    if (!keys(body, true, found)) return fail(ErrInvalidArrayModel, itemData(body));
  } else if (!keys(body, false, found)) {
    return fail(ErrInvalidArrayModel, itemData(body));
  }
  // Nothing reaches pending until the whole body has been accepted. (or (= i #x01) (= i #x03))
  // adds true for #x01 and #x03 with the default false; (and (not (= i #x02))) adds false for #x02
  // with the default true.
  for (const auto& key : found) pending.emplace_back(key, Item::MakeText(value ? "true" : "false"));
  defaultValue = Item::MakeText(value ? "false" : "true");
  return nullptr;
}

// Reads an array given as a function of its index: an if-then-else chain over
// the index variable, ending in the default.
ErrorPtr interpretArrayFunction(Pending& pending, ItemPtr& defaultValue, const ItemPtr& parameters, ItemPtr body) {
  // The function must have exactly one parameter, a pair of a name and an index sort, such as ((i
  // (_ BitVec 8))).
  if (!parameters->IsList() || parameters->Items().size() != 1 || !parameters->Items()[0]->IsList() ||
      parameters->Items()[0]->Items().size() != 2 || !parameters->Items()[0]->Items()[0]->IsText() ||
      !isArrayIndexSort(parameters->Items()[0]->Items()[1])) {
    return fail(ErrInvalidArrayModel, itemData(parameters));
  }
  // A reference into parameters, which stays valid while body moves down the chain.
  const std::string& variable = parameters->Items()[0]->Items()[0]->Text();
  for (;;) {
    if (body->IsText()) {
      defaultValue = body;
      return nullptr;
    }
    const auto& items = body->Items();
    // A boolean array given as the set of its true indices, (or (= i k) ...),
    // or of its false ones, (not (or ...)) and (and (not (= i k)) ...).
    if (!items.empty() &&
        (isText(items[0], "=") || isText(items[0], "or") || isText(items[0], "not") || isText(items[0], "and"))) {
      // The set may also be the tail of an if-then-else chain. Its keys then come after those of
      // the chain in pending, so the conditions found earlier win over it.
      return interpretBooleanArrayFunction(pending, defaultValue, variable, body);
    }
    if (items.size() == 4 && isText(items[0], "ite")) {
      const auto& condition = items[1];
      if (!condition->IsList() || condition->Items().size() != 3 || !isText(condition->Items()[0], "=") ||
          !isText(condition->Items()[1], variable)) {
        return fail(ErrInvalidArrayModel, itemData(body));
      }
      // For (ite (= i #x00) #x61 (ite (= i #x01) #x62 #x63)) this adds (#x00, #x61), then (#x01,
      // #x62), and the remaining #x63 becomes the default.
      pending.emplace_back(condition->Items()[2], items[2]);
      body = items[3];
      continue;
    }
    // A list of another form is itself the value for the remaining indices, for instance (- 1).
    defaultValue = body;
    return nullptr;
  }
}

// The number an array key stands for: a hexadecimal (#x…) or binary (#b…)
// bit-vector literal, or a decimal numeral (integer-indexed arrays).
base::Result<uint64_t> keyIndex(std::string_view key) {
  auto allOf = [](std::string_view digits, std::string_view allowed) {
    return !digits.empty() && digits.find_first_not_of(allowed) == std::string_view::npos;
  };
  if (key.substr(0, 2) == "#x") {
    std::string_view digits = key.substr(2);
    if (digits.empty()) return ErrArrayStoreItemInvalid;
    auto decimal = mathutil::HexToDecimal(digits, 64, true);  // more than 16 digits: ErrOverflow
    if (!decimal.ok()) return decimal.err;
    return std::stoull(decimal.value);
  }
  if (key.substr(0, 2) == "#b") {
    std::string_view digits = key.substr(2);
    if (!allOf(digits, "01")) return ErrArrayStoreItemInvalid;
    if (digits.size() > 64) return mathutil::ErrOverflow;  // as for hexadecimal: by width, not value
    uint64_t value = 0;
    // For #b101 the value goes 1, 2, 5. The width check above means that no bit is shifted out.
    for (char digit : digits) value = (value << 1) | static_cast<uint64_t>(digit - '0');
    return value;
  }
  if (!allOf(key, "0123456789")) return ErrArrayStoreItemInvalid;
  uint64_t value = 0;
  for (char digit : key) {
    auto d = static_cast<uint64_t>(digit - '0');
    // Tests before multiplying, because unsigned arithmetic would wrap silently. With value
    // 1844674407370955161 a last digit of 5 gives exactly the 64-bit maximum and passes, while 6
    // lowers the limit to 1844674407370955160 and is an overflow.
    if (value > (std::numeric_limits<uint64_t>::max() - d) / 10) return mathutil::ErrOverflow;
    value = value * 10 + d;
  }
  return value;
}

// ---- UTF-8 ----

void appendUTF8(std::string& out, uint32_t code) {
  if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // For U+00E9 the upper bits are 3 and the lower six 0x29, which gives the bytes C3 A9.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Decodes one UTF-8 character at s[i] as Go does: an invalid or overlong
// sequence counts as U+FFFD of one byte.
uint32_t decodeUTF8(std::string_view s, size_t& i) {
  // The caller must make sure that i is inside s, because the first byte is read without a check;
  // the following bytes are checked by cont.
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c0 = b(i);
  if (c0 < 0x80) {
    ++i;
    return c0;
  }
  auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
  // Lead bytes C0 and C1 are left out, since they could only begin overlong forms of codes below
  // 0x80.
  if (c0 >= 0xC2 && c0 <= 0xDF && cont(i + 1)) {
    uint32_t code = ((c0 & 0x1Fu) << 6) | (b(i + 1) & 0x3Fu);
    i += 2;
    return code;
  }
  if (c0 >= 0xE0 && c0 <= 0xEF && cont(i + 1) && cont(i + 2)) {
    uint32_t code = ((c0 & 0x0Fu) << 12) | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu);
    // E0 80 80 would give 0, which is overlong, and ED A0 80 would give the surrogate U+D800. Both
    // fail here and fall through to the one-byte replacement at the end.
    if (code >= 0x800 && (code < 0xD800 || code > 0xDFFF)) {
      i += 3;
      return code;
    }
  }
  if (c0 >= 0xF0 && c0 <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
    uint32_t code = ((c0 & 0x07u) << 18) | ((b(i + 1) & 0x3Fu) << 12) | ((b(i + 2) & 0x3Fu) << 6) | (b(i + 3) & 0x3Fu);
    // Rules out overlong forms such as F0 80 80 80 and codes past the Unicode range: F4 90 80 80
    // would give 0x110000.
    if (code >= 0x10000 && code <= 0x10FFFF) {
      i += 4;
      return code;
    }
  }
  ++i;
  return 0xFFFD;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// ---- Item ----

ItemPtr Item::MakeText(std::string text) { return std::make_shared<const Item>(false, std::move(text), std::vector<ItemPtr>{}); }

ItemPtr Item::MakeList(std::vector<ItemPtr> items) {
  return std::make_shared<const Item>(true, std::string(), std::move(items));
}

// Frees nested items with a work list instead of recursion, because one destructor call per level
// could exhaust the call stack on deeply nested answers. An item that still has another owner is
// merely released here and lives on with its elements.
Item::~Item() {
  if (items_.empty()) return;
  std::vector<ItemPtr> pending = std::move(items_);
  while (!pending.empty()) {
    ItemPtr item = std::move(pending.back());
    pending.pop_back();
    // Held by nobody else: its elements are ours to free here, so that its
    // own destructor finds nothing left to recurse into.
    if (item.use_count() == 1 && !item->items_.empty()) {
      for (auto& child : item->items_) pending.push_back(std::move(child));
      item->items_.clear();
    }
  }
}

std::string Item::String() const {
  if (!is_list_) return text_;
  // Iterative, for deeply nested answers: each step writes one element or
  // closes one list.
  std::string out = "(";
  // Each entry is an open list and the index of its next element to write. When the index reaches
  // the list's size, the list is closed and its parent goes on where it stopped.
  std::vector<std::pair<const Item*, size_t>> stack{{this, 0}};
  while (!stack.empty()) {
    auto& [list, next] = stack.back();
    if (next == list->items_.size()) {
      out += ')';
      stack.pop_back();
      continue;
    }
    if (next > 0) out += ' ';
    // The index is advanced before emplace_back below, which may move the stack and invalidate the
    // references list and next.
    const Item* element = list->items_[next++].get();
    if (element->is_list_) {
      out += '(';
      stack.emplace_back(element, 0);
    } else {
      out += element->text_;
    }
  }
  return out;
}

namespace {

// Lists nested deeper than this are shown as their text in error data: the
// pretty value is built, printed and freed recursively, and answers nest tens
// of thousands deep.
constexpr int kPrettyListDepth = 200;

// The depth is the number of lists around the item, starting at 0 in ToPretty. At the limit
// String() takes over; it keeps its own stack, so the recursion here goes no deeper.
PrettyValue prettyItem(const Item& item, int depth) {
  if (item.IsText()) return PrettyValue::String(item.Text());
  if (depth >= kPrettyListDepth) return PrettyValue::String(item.String());
  std::vector<PrettyValue> elements;
  elements.reserve(item.Items().size());
  for (const auto& element : item.Items()) elements.push_back(prettyItem(*element, depth + 1));
  return PrettyValue::List("[]interface {}", std::move(elements));
}

}  // namespace

PrettyValue Item::ToPretty() const { return prettyItem(*this, 0); }

// Orders by content, not by address, so that two separately read copies of a key count as equal.
// Texts come before lists, and lists are compared element by element in this same order, which
// puts (a) before (a b).
bool ItemLess::operator()(const ItemPtr& a, const ItemPtr& b) const {
  if (a->IsText() != b->IsText()) return a->IsText();
  if (a->IsText()) return a->Text() < b->Text();
  return std::lexicographical_compare(a->Items().begin(), a->Items().end(), b->Items().begin(), b->Items().end(),
                                      ItemLess{});
}

// ---- grouping and answers ----

Group ParseSMTLibv2ParenthesisGroup(std::string_view text, size_t start) {
  // Text before the first "(" at or after start is skipped. If there is none, the end reported is
  // the end of the text.
  size_t open = start <= text.size() ? text.find('(', start) : std::string_view::npos;
  if (open == std::string_view::npos) return {nullptr, text.size(), fail(ErrUnterminatedGroup, textData(text))};
  Reader reader(text, open);
  auto list = reader.ReadList();
  return {list.value, reader.pos(), list.err};
}

// Judges the first line, then reads up to two groups from the rest: the values as pairs, and the
// model as define-fun lists. The order of the verdict checks matters: unsat returns before the
// search for "(error", so an error printed after it, as when values were requested too, does not
// turn it into a failure.
ParsedOutput ParseSMTLibv2Output(std::string_view output) {
  ParsedOutput result;
  auto failWith = [&](const ErrorPtr& err) {
    result.err = fail(err, textData(output));
    return result;
  };

  size_t lineBreak = output.find('\n');
  std::string_view firstLine = output.substr(0, lineBreak);
  bool hasRest = lineBreak != std::string_view::npos;
  // With CRLF line ends the first line would be "sat\r" and match no verdict.
  if (hasRest && !firstLine.empty() && firstLine.back() == '\r') firstLine.remove_suffix(1);
  std::string_view rest = hasRest ? output.substr(lineBreak + 1) : std::string_view();

  std::string verdict = lower(firstLine);
  if (verdict == "timeout") return failWith(ErrTimeout);
  if (verdict == "unsat") return result;
  if (verdict == "unknown") return failWith(ErrResultUnknown);
  if ((firstLine.size() >= 6 && firstLine.substr(0, 6) == "(error") || (rest.size() >= 6 && rest.substr(0, 6) == "(error")) {
    return failWith(ErrErroredFormula);
  }
  if (verdict != "sat") return failWith(ErrResultHeaderNotFound);

  // This stays true even if a group below turns out to be malformed, so a caller has to look at
  // err as well.
  result.satisfiable = true;
  rest = trimSpace(rest);
  if (rest.empty()) return result;

  Group values = ParseSMTLibv2ParenthesisGroup(rest);
  if (values.err) {
    result.err = values.err;
    return result;
  }
  for (const auto& element : values.item->Items()) {
    if (!element->IsList() || element->Items().size() != 2) {
      result.err = fail(ErrNotAKeyValuePair, element);
      return result;
    }
    if (!element->Items()[0]->IsText()) {
      result.err = fail(ErrKeyIsNotAString, element);
      return result;
    }
    result.values.emplace(element->Items()[0]->Text(), element->Items()[1]);  // the first answer wins
  }

  // values.end is an offset into rest, just behind the first group. If something other than white
  // space follows it but no "(" does, the parse fails.
  if (!trimSpace(rest.substr(values.end)).empty()) {
    Group model = ParseSMTLibv2ParenthesisGroup(rest, values.end);
    if (model.err) {
      result.err = model.err;
      return result;
    }
    for (const auto& element : model.item->Items()) {
      if (!element->IsList() || element->Items().size() != 5 || !isText(element->Items()[0], "define-fun") ||
          !element->Items()[1]->IsText()) {
        result.err = fail(ErrNotAFunction, element);
        return result;
      }
      const auto& items = element->Items();
      // A define-fun list holds the name, parameters, sort and body at 1 to 4. Without the first
      // two items the parameters are at 0 and the body at 2, where the loop below and
      // SMTLibv2InterpretAssociativeArray look for them. Of repeated definitions the last one
      // stays.
      result.mappings[items[1]->Text()] = Item::MakeList({items[2], items[3], items[4]});
    }
  }

  // With a model, each value is replaced by the body of the function of its name, whatever the
  // first group said. A name that the model doesn't define is then an error; without a model the
  // values stay as read.
  if (!result.mappings.empty()) {
    for (auto& [name, value] : result.values) {
      auto it = result.mappings.find(name);
      if (it == result.mappings.end()) {
        result.err = fail(model::errors::ErrInvalidEncodingForData, nullptr);
        return result;
      }
      value = it->second->Items()[2];
    }
  }
  return result;
}

// ---- arrays ----

AssociativeArray SMTLibv2InterpretAssociativeArray(const ItemPtr& data, bool isDynamic, int64_t size,
                                                   const Mappings& mappings) {
  // The loop below walks the array term from the outside in, collecting stores in pending and the
  // fallback value in defaultValue, until it meets a head that ends the walk: as, array, lambda or
  // _.
  AssociativeArray result;
  Pending pending;
  ItemPtr current = data;
  auto failWith = [&](const ErrorPtr& err, const ItemPtr& list) {
    result.err = fail(err, std::make_shared<ArrayData>(list, size, mappings));
    result.entries.clear();
    result.defaultValue = nullptr;
    return result;
  };

  for (bool walking = true; walking;) {
    if (current == nullptr || !current->IsList()) return failWith(ErrInvalidArrayModel, current);
    const auto& items = current->Items();
    if (items.empty()) {
      result.err = ErrEmptyArrayItem;
      return result;
    }
    const ItemPtr& head = items[0];
    // A list as head is the constant form ((as const (Array …)) value). The second item is the
    // default, and the walk goes on into the first, whose head as then ends it.
    if (!head->IsText()) {
      if (items.size() != 2) return failWith(ErrDefaultArrayItemInvalid, current);
      result.defaultValue = items[1];
      if (!items[0]->IsList()) return failWith(ErrDefaultArrayItemInvalid, emptyList());
      current = items[0];
      continue;
    }
    const std::string& command = head->Text();
    if (command == "store") {
      if (items.size() != 4) return failWith(ErrArrayStoreItemInvalid, current);
      // Stores are noted outermost first and written to entries in reverse. For (store (store A
      // #x01 5) #x01 7), pending is 7, 5, so 5 is written first and 7 replaces it, as the later
      // store should.
      pending.emplace_back(items[2], items[3]);
      if (!items[1]->IsList()) return failWith(ErrArrayStoreItemInvalid, emptyList());
      current = items[1];
    } else if (command == "as" || command == "array") {
      walking = false;
    } else if (command == "lambda") {
      if (items.size() != 3) return failWith(ErrInvalidLambda, current);
      ErrorPtr err = interpretArrayFunction(pending, result.defaultValue, items[1], items[2]);
      if (err) {
        result.err = fail(err, std::make_shared<ArrayData>(current, size, mappings));
        result.defaultValue = nullptr;
        return result;
      }
      walking = false;
    } else if (command == "_") {
      // (_ as-array f) stands for a function of the model. Its entry is the list of parameters,
      // sort and body built by ParseSMTLibv2Output, and the sort is not needed here.
      if (items.size() != 3 || !isText(items[1], "as-array") || !items[2]->IsText()) {
        return failWith(ErrInvalidArrayModel, current);
      }
      auto it = mappings.find(items[2]->Text());
      if (it == mappings.end()) return failWith(ErrInvalidArrayModel, current);
      const ItemPtr& entry = it->second;
      if (!entry->IsList() || entry->Items().size() != 3) return failWith(ErrInvalidArrayModel, entry);
      ErrorPtr err = interpretArrayFunction(pending, result.defaultValue, entry->Items()[0], entry->Items()[2]);
      if (err) {
        result.err = fail(err, entry);
        result.defaultValue = nullptr;
        return result;
      }
      walking = false;
    } else {
      return failWith(ErrUnknownCommand, current);
    }
  }

  // The entry found first (the outermost store, the first condition) wins.
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) result.entries[it->first] = it->second;
  // Counted once duplicate keys have merged, so repeated stores to one key count as one entry.
  if (!isDynamic && static_cast<int64_t>(result.entries.size()) > size) {
    return failWith(ErrItemCountExceedsStaticArraySize, data);
  }
  return result;
}

base::Result<std::vector<ItemPtr>> SMTLibv2InterpretListValues(const ItemPtr& data, bool isDynamic, int64_t size,
                                                               const Mappings& mappings) {
  // The checks on size come before the array is read, since the list below is allocated at full
  // length however few entries there are.
  if (size < 0) return fail(model::errors::ErrInvalidArraySize, MakeData(PrettyValue::Int(size)));
  if (size == 0) return std::vector<ItemPtr>{};
  if (size > ListValuesSizeLimit) {
    return fail(model::errors::ErrTestGenerationOutOfMemoryWithProgramData, MakeData(PrettyValue::Int(size)));
  }
  AssociativeArray array = SMTLibv2InterpretAssociativeArray(data, isDynamic, size, mappings);
  if (array.err) return array.err;
  // Elements start as the default and entries overwrite them, so an index without an entry keeps
  // the default.
  std::vector<ItemPtr> list(static_cast<size_t>(size), array.defaultValue);
  for (const auto& [key, value] : array.entries) {
    // The array walk accepts lists as store keys, but a position in the list needs a literal.
    if (!key->IsText()) return ErrArrayStoreItemInvalid;
    auto index = keyIndex(key->Text());
    if (!index.ok()) return index.err;
    // An index past the end is skipped without an error: for size 4, #x03 sets the last element
    // and #x04 is dropped. Comparing before the cast keeps large indices from being narrowed.
    if (index.value >= static_cast<uint64_t>(size)) continue;
    list[static_cast<size_t>(index.value)] = value;
  }
  return list;
}

// ---- strings ----

base::Result<std::string> SMTLibv2StringFromGo(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (size_t i = 0; i < text.size();) {
    // The start of the character is kept because decodeUTF8 moves i past it, and the test for a
    // following u needs the old position.
    size_t at = i;
    uint32_t code = decodeUTF8(text, i);
    // Malformed UTF-8 is rejected here as well, since it decodes to U+FFFD. Codes that pass fit in
    // the two hex digits written below.
    if (code > 255) return ErrUnsupportedUnicode;
    if (code == '"') {
      out += "\"\"";
    } else if (code < 32 || code > 126 || (code == '\\' && at + 1 < text.size() && text[at + 1] == 'u')) {
      out += "\\u00";
      out += hex[code >> 4];
      out += hex[code & 0xF];
    } else {
      out += static_cast<char>(code);
    }
  }
  out += '"';
  return out;
}

// Turns a raw literal, quotes included, back into UTF-8 text. The length check comes first, since
// a single quote character would otherwise pass as both the opening and the closing one.
base::Result<std::string> SMTLibv2StringToGo(std::string_view literal) {
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return ErrSMTLibv2IllformedString;
  std::string_view s = literal.substr(1, literal.size() - 2);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '"') {
      // Inside the literal a quote is valid only as the first of a pair, which yields one quote.
      if (i + 1 >= s.size() || s[i + 1] != '"') return ErrSMTLibv2IllformedString;
      out += '"';
      i += 2;
      continue;
    }
    if (c == '\\' && i + 1 < s.size() && s[i + 1] == 'u') {
      if (i + 2 < s.size() && s[i + 2] == '{') {
        size_t j = i + 3;
        uint32_t code = 0;
        while (j < s.size() && j - (i + 3) < 6 && hexDigit(s[j]) >= 0) code = code * 16 + static_cast<uint32_t>(hexDigit(s[j++]));
        size_t digits = j - (i + 3);
        if (digits >= 1 && digits <= 5 && j < s.size() && s[j] == '}') {
          appendUTF8(out, code);
          i = j + 1;
          continue;
        }
      } else if (i + 6 <= s.size() && hexDigit(s[i + 2]) >= 0 && hexDigit(s[i + 3]) >= 0 && hexDigit(s[i + 4]) >= 0 &&
                 hexDigit(s[i + 5]) >= 0) {
        uint32_t code = 0;
        for (size_t k = i + 2; k < i + 6; ++k) code = code * 16 + static_cast<uint32_t>(hexDigit(s[k]));
        appendUTF8(out, code);
        i += 6;
        continue;
      }
    }
    // Ordinary bytes and backslashes that start no complete escape are copied unchanged, so an
    // incomplete escape is not an error.
    out += c;
    ++i;
  }
  return out;
}

}  // namespace quillmark::parser
