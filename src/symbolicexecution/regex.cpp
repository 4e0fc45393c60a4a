// Java patterns as SMT-LIB regular expressions (see regex.h).
#include "symbolicexecution/regex.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/format.h"

namespace quillmark::symbolicexecution {

namespace {

// The largest count a bounded repetition may name: larger ones make terms
// the solver unrolls for little use.
constexpr int64_t maxRepetition = 64;

// A set of characters as sorted, disjoint ranges, or the complement of one.
struct CharacterSet {
  // Both bounds are inclusive, so a single character is a pair with equal ends.
  std::vector<std::pair<char32_t, char32_t>> ranges;
  // The ranges stay as written; the complement is applied where the set is read, in contains() and
  // emitSet().
  bool negated = false;
};

struct Node;
using NodePtr = std::shared_ptr<Node>;

// One node of the pattern's tree. Which fields count depends on kind: Repetition and Group hold
// exactly one child, Concatenation and Alternation at least two. Nodes are shared, so a tree
// handed out by the parser outlives it.
struct Node {
  enum class Kind { Empty, Literal, Set, Concatenation, Alternation, Repetition, Group } kind = Kind::Empty;
  std::u16string text;  // Literal
  CharacterSet set;     // Set
  std::vector<NodePtr> children;
  int64_t min = 0;
  int64_t max = -1;  // -1: unbounded
  int64_t group = 0;  // Group: its number, from 1 in the order of "("
};

// A capturing group's contents; other nodes as they are.
const Node& unwrapped(const Node& n) { return n.kind == Node::Kind::Group ? unwrapped(*n.children.front()) : n; }

NodePtr makeNode(Node::Kind kind) {
  auto n = std::make_shared<Node>();
  n->kind = kind;
  return n;
}

NodePtr setNode(CharacterSet set) {
  auto n = makeNode(Node::Kind::Set);
  n->set = std::move(set);
  return n;
}

// Keeps the ranges as listed, without normalize(), so a caller must list them sorted and apart.
CharacterSet rangesOf(std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
  CharacterSet s;
  s.ranges.assign(ranges.begin(), ranges.end());
  return s;
}

// \d, \s and \w with the default flags (ASCII only).
CharacterSet digits() { return rangesOf({{'0', '9'}}); }
// The first range runs from U+0009 to U+000D, which takes in the line feed, vertical tab and form
// feed between its ends.
CharacterSet spaces() { return rangesOf({{'\t', '\r'}, {' ', ' '}}); }
CharacterSet wordCharacters() { return rangesOf({{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}}); }
// What "." leaves out: the line terminators \n, \r, U+0085, U+2028, U+2029.
CharacterSet lineTerminators() { return rangesOf({{'\n', '\n'}, {'\r', '\r'}, {0x85, 0x85}, {0x2028, 0x2029}}); }

// Restores the sorted, disjoint form. Sorting puts each range after those that start earlier, so
// comparing with the last merged range is enough.
void normalize(CharacterSet& s) {
  std::sort(s.ranges.begin(), s.ranges.end());
  std::vector<std::pair<char32_t, char32_t>> merged;
  for (const auto& r : s.ranges) {
    // The + 1 also joins ranges that merely touch: a-c and d-f become a-f.
    if (!merged.empty() && r.first <= merged.back().second + 1) {
      // The larger end is kept because a range can lie inside the one before it: a-z followed by
      // c-d must stay a-z.
      merged.back().second = std::max(merged.back().second, r.second);
    } else {
      merged.push_back(r);
    }
  }
  s.ranges = std::move(merged);
}

// The solver's texts hold characters up to U+00FF, as the model's do: a
// pattern naming a character above is not taken.
constexpr char32_t maxCharacter = 0xFF;

bool isAsciiLetterOrDigit(char16_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Recursive descent over the pattern, where nullopt from a method means a construct that is not
// taken and ends the whole parse. Position and group count are not reset, so a Parser serves one
// parse. It keeps a view, so the pattern's characters must outlive it.
class Parser {
 public:
  explicit Parser(std::u16string_view p) : p_(p) {}

  std::optional<JavaRegex> parse() { return parse(nullptr); }

  // The pattern, and its tree where tree is given.
  std::optional<JavaRegex> parse(NodePtr* tree) {
    JavaRegex out;
    size_t end = p_.size();
    // Only a "^" at the very start is an anchor; one met later reaches atom() and is refused.
    if (!p_.empty() && p_[0] == '^') {
      out.anchoredAtStart = true;
      pos_ = 1;
    }
    // A "$" that ends the pattern, unless it is escaped.
    if (end > pos_ && p_[end - 1] == '$') {
      size_t backslashes = 0;
      // An odd number of backslashes escapes the "$": in a\$ there is one, so the "$" stays in the
      // body as a character, while in a\\$ the two form an escaped backslash and the "$" is an
      // anchor.
      for (size_t i = end - 1; i > pos_ && p_[i - 1] == '\\'; i--) backslashes++;
      if (backslashes % 2 == 0) {
        out.anchoredAtEnd = true;
        end--;
      }
    }
    // From here on the methods stop at end_, not at the end of p_, so a final anchor is never read
    // as an atom.
    end_ = end;
    auto body = alternation(0);
    if (!body || pos_ != end_) return std::nullopt;
    // An anchor binds to the first or last alternative only.
    if ((out.anchoredAtStart || out.anchoredAtEnd) && alternativesAtTop_) return std::nullopt;
    out.fixedLength = fixedLength(**body);
    out.characterRun = isCharacterRun(**body);
    out.body = emit(**body);
    out.groups = groups_;
    // Set on success only; after a refusal the caller's pointer is unchanged.
    if (tree != nullptr) *tree = *body;
    return out;
  }

 private:
  bool atEnd() const { return pos_ >= end_; }

  // Reads sequences separated by "|". It stops at a ")" without consuming it, leaving that to the
  // atom() that opened the group. A missing alternative, as in "a|", becomes an Empty node.
  std::optional<NodePtr> alternation(int depth) {
    std::vector<NodePtr> alternatives;
    for (;;) {
      auto s = sequence(depth);
      if (!s) return std::nullopt;
      alternatives.push_back(*s);
      if (atEnd() || p_[pos_] != '|') break;
      pos_++;
    }
    if (alternatives.size() == 1) return alternatives.front();
    // Depth 0 is outside all parentheses, including non-capturing ones; parse() needs this to
    // judge the anchors.
    if (depth == 0) alternativesAtTop_ = true;
    auto n = makeNode(Node::Kind::Alternation);
    n->children = std::move(alternatives);
    return n;
  }

  // Reads atoms, each with its quantifier, up to a "|", a ")" or the end. Lists of none or one are
  // reduced to an Empty node or the child itself, so a Concatenation has two children or more.
  std::optional<NodePtr> sequence(int depth) {
    auto n = makeNode(Node::Kind::Concatenation);
    while (!atEnd() && p_[pos_] != '|' && p_[pos_] != ')') {
      auto a = atom(depth);
      if (!a) return std::nullopt;
      auto q = quantified(*a);
      if (!q) return std::nullopt;
      n->children.push_back(*q);
    }
    // At depth 0 no group is open, so this ")" has no partner.
    if (!atEnd() && p_[pos_] == ')' && depth == 0) return std::nullopt;
    if (n->children.empty()) return makeNode(Node::Kind::Empty);
    if (n->children.size() == 1) return n->children.front();
    return n;
  }

  std::optional<int64_t> number() {
    int64_t v = 0;
    size_t start = pos_;
    while (!atEnd() && p_[pos_] >= '0' && p_[pos_] <= '9') {
      v = v * 10 + (p_[pos_] - '0');
      // Checking after each digit keeps v small however many digits follow: it is at most 64
      // before a digit and 649 after it.
      if (v > maxRepetition) return std::nullopt;
      pos_++;
    }
    if (pos_ == start) return std::nullopt;
    return v;
  }

  // Wraps the atom in a Repetition if a quantifier follows, and otherwise returns it as it is. The
  // defaults are those of "*": from 0 up to no limit.
  std::optional<NodePtr> quantified(NodePtr a) {
    if (atEnd()) return a;
    int64_t min = 0;
    int64_t max = -1;
    switch (p_[pos_]) {
      case '*':
        pos_++;
        break;
      case '+':
        min = 1;
        pos_++;
        break;
      case '?':
        max = 1;
        pos_++;
        break;
      case '{': {
        pos_++;
        auto low = number();
        if (!low) return std::nullopt;
        min = *low;
        // {3} means exactly three, so both bounds start equal. A comma then lifts the upper one,
        // giving {3,} no limit, and a second number sets it again, as in {3,5}.
        max = *low;
        if (!atEnd() && p_[pos_] == ',') {
          pos_++;
          max = -1;
          if (!atEnd() && p_[pos_] != '}') {
            auto high = number();
            // Bounds in the wrong order, such as {5,2}, are refused.
            if (!high || *high < min) return std::nullopt;
            max = *high;
          }
        }
        if (atEnd() || p_[pos_] != '}') return std::nullopt;
        pos_++;
        break;
      }
      default:
        return a;
    }
    // Lazy and possessive forms, and a quantifier of a quantifier.
    if (!atEnd() && (p_[pos_] == '?' || p_[pos_] == '+' || p_[pos_] == '*' || p_[pos_] == '{')) return std::nullopt;
    auto n = makeNode(Node::Kind::Repetition);
    n->children.push_back(std::move(a));
    n->min = min;
    n->max = max;
    return n;
  }

  // Reads one unit that a quantifier can bind to. The caller must have checked that a character is
  // left, since the first one is read without a test.
  std::optional<NodePtr> atom(int depth) {
    const char16_t c = p_[pos_];
    switch (c) {
      case '(': {
        pos_++;
        int64_t group = 0;
        if (!atEnd() && p_[pos_] == '?') {
          // Of the "(?" forms only "(?:" is taken; lookaround, named groups and inline flags end
          // here.
          if (pos_ + 1 >= end_ || p_[pos_ + 1] != ':') return std::nullopt;
          pos_ += 2;
        } else {
          // Numbered before the contents are read, so an outer group comes before those inside it:
          // in ((a)b) the outer is 1 and the inner 2.
          group = ++groups_;
        }
        auto inner = alternation(depth + 1);
        if (!inner || atEnd() || p_[pos_] != ')') return std::nullopt;
        pos_++;
        // A non-capturing group needs no node: its contents are already one subtree, so (?:ab)*
        // repeats both characters.
        if (group == 0) return inner;
        auto n = makeNode(Node::Kind::Group);
        n->group = group;
        n->children.push_back(*inner);
        return n;
      }
      case '[':
        return characterClass();
      case '.': {
        pos_++;
        auto s = lineTerminators();
        s.negated = true;
        return setNode(std::move(s));
      }
      case '\\': {
        pos_++;
        auto e = escape(false);
        if (!e) return std::nullopt;
        return *e;
      }
      case '^':
      case '$':
      case '*':
      case '+':
      case '?':
      case '{':
      case '}':
      case ']':
      case ')':
      case '|':
        // Syntax characters with no meaning at this place, such as a quantifier with nothing
        // before it, are refused rather than read as themselves.
        return std::nullopt;
      default:
        if (c > maxCharacter) return std::nullopt;
        pos_++;
        // One character for each node, so that in ab* the quantifier takes the b alone; emit()
        // joins neighbours again.
        auto n = makeNode(Node::Kind::Literal);
        n->text.push_back(c);
        return n;
    }
  }

  // Reads exactly count digits and moves pos_ only if all of them are valid. For \x41 the value
  // goes 4, then 4 * 16 + 1 = 65, the letter A.
  std::optional<int> hexDigits(size_t count) {
    if (pos_ + count > end_) return std::nullopt;
    int v = 0;
    for (size_t i = 0; i < count; i++) {
      const char16_t h = p_[pos_ + i];
      int d = 0;
      if (h >= '0' && h <= '9') {
        d = h - '0';
      } else if (h >= 'a' && h <= 'f') {
        d = h - 'a' + 10;
      } else if (h >= 'A' && h <= 'F') {
        d = h - 'A' + 10;
      } else {
        return std::nullopt;
      }
      v = v * 16 + d;
    }
    pos_ += count;
    return v;
  }

  // The escape after a backslash: a character (Literal) or a set. Inside a
  // class the negated sets are not taken.
  std::optional<NodePtr> escape(bool inClass) {
    if (atEnd()) return std::nullopt;
    const char16_t c = p_[pos_++];
    auto literal = [](char16_t ch) {
      auto n = makeNode(Node::Kind::Literal);
      n->text.push_back(ch);
      return n;
    };
    auto negatedSet = [&](CharacterSet s) -> std::optional<NodePtr> {
      // A class is one list of ranges with one negation flag, which cannot hold a complement among
      // its members.
      if (inClass) return std::nullopt;
      s.negated = true;
      return setNode(std::move(s));
    };
    switch (c) {
      case 't':
        return literal('\t');
      case 'n':
        return literal('\n');
      case 'r':
        return literal('\r');
      case 'f':
        return literal('\f');
      case 'a':
        return literal(0x07);
      case 'e':
        return literal(0x1B);
      case 'd':
        return setNode(digits());
      case 's':
        return setNode(spaces());
      case 'w':
        return setNode(wordCharacters());
      case 'D':
        return negatedSet(digits());
      case 'S':
        return negatedSet(spaces());
      case 'W':
        return negatedSet(wordCharacters());
      case 'x': {
        auto v = hexDigits(2);
        if (!v) return std::nullopt;
        return literal(static_cast<char16_t>(*v));
      }
      case 'u': {
        auto v = hexDigits(4);
        // Four digits can name a character past U+00FF, so this needs a check that the two digits
        // of \x do not.
        if (!v || *v > static_cast<int>(maxCharacter)) return std::nullopt;
        return literal(static_cast<char16_t>(*v));
      }
      default:
        // Other letters and digits are constructs of their own (word
        // boundaries, back references, octal escapes, properties, quoting);
        // other ASCII characters stand for themselves.
        if (c > 0x7F || isAsciiLetterOrDigit(c)) return std::nullopt;
        return literal(c);
    }
  }

  // One character of a class (for a range's bounds): a plain character or
  // an escape of one.
  std::optional<char16_t> classCharacter() {
    if (atEnd()) return std::nullopt;
    const char16_t c = p_[pos_];
    if (c == '\\') {
      pos_++;
      auto e = escape(true);
      // A set such as \d cannot bound a range. A Literal from escape() holds exactly one
      // character, so text[0] is there.
      if (!e || (*e)->kind != Node::Kind::Literal) return std::nullopt;
      return (*e)->text[0];
    }
    // "[" would open a nested class and "&" may begin an intersection; neither is taken unescaped.
    if (c == '[' || c == ']' || c == '&' || c > maxCharacter) return std::nullopt;
    pos_++;
    return c;
  }

  // Reads a class from its "[" through its "]", collecting ranges in pattern order. For [a-f0-9_]
  // they are a-f, 0-9 and _, which normalize() turns into 0-9, _ and a-f.
  std::optional<NodePtr> characterClass() {
    pos_++;  // '['
    CharacterSet set;
    if (!atEnd() && p_[pos_] == '^') {
      set.negated = true;
      pos_++;
    }
    bool first = true;
    for (;;) {
      if (atEnd()) return std::nullopt;
      const char16_t c = p_[pos_];
      if (c == ']') {
        // A "]" before any member, as in [] or [^], is refused, so a finished class has at least
        // one range.
        if (first) return std::nullopt;
        pos_++;
        break;
      }
      if (c == '[' || c == '&') return std::nullopt;
      if (c == '-') {
        // A '-' stands for itself only first or last.
        if (!first && (pos_ + 1 >= end_ || p_[pos_ + 1] != ']')) return std::nullopt;
        pos_++;
        set.ranges.emplace_back('-', '-');
        first = false;
        continue;
      }
      // \d, \s and \w add several ranges at once, so they are handled before classCharacter(),
      // which yields one character. Their negated forms fall through to it and are refused there.
      if (c == '\\' && pos_ + 1 < end_) {
        const char16_t e = p_[pos_ + 1];
        if (e == 'd' || e == 's' || e == 'w') {
          pos_ += 2;
          auto s = e == 'd' ? digits() : e == 's' ? spaces() : wordCharacters();
          set.ranges.insert(set.ranges.end(), s.ranges.begin(), s.ranges.end());
          first = false;
          continue;
        }
      }
      auto low = classCharacter();
      if (!low) return std::nullopt;
      char16_t high = *low;
      // A "-" just before the "]" is not a range: in [a-] the a is added alone and the next turn
      // adds the "-".
      if (pos_ + 1 < end_ && p_[pos_] == '-' && p_[pos_ + 1] != ']') {
        pos_++;
        auto h = classCharacter();
        if (!h || *h < *low) return std::nullopt;
        high = *h;
      }
      set.ranges.emplace_back(*low, high);
      first = false;
    }
    normalize(set);
    return setNode(std::move(set));
  }

  // The length shared by all matches of n, or nullopt where they may differ or the rules here
  // cannot tell.
  static std::optional<int64_t> fixedLength(const Node& n) {
    switch (n.kind) {
      case Node::Kind::Group:
        return fixedLength(*n.children.front());
      case Node::Kind::Empty:
        return 0;
      case Node::Kind::Literal:
        return static_cast<int64_t>(n.text.size());
      case Node::Kind::Set:
        return 1;
      case Node::Kind::Concatenation: {
        int64_t sum = 0;
        for (const auto& c : n.children) {
          auto l = fixedLength(*c);
          if (!l) return std::nullopt;
          sum += *l;
        }
        return sum;
      }
      case Node::Kind::Alternation: {
        std::optional<int64_t> length;
        for (const auto& c : n.children) {
          auto l = fixedLength(*c);
          // The alternatives must agree: ab|cd has length 2, a|bc has none.
          if (!l || (length && *length != *l)) return std::nullopt;
          length = l;
        }
        return length;
      }
      case Node::Kind::Repetition: {
        auto l = fixedLength(*n.children.front());
        if (!l) return std::nullopt;
        // Tested before the bounds, because turns of length 0 add up to 0 whatever their number.
        if (*l == 0) return 0;
        // An unbounded max is -1 and so never equals min. \d{4} passes and gives 1 * 4 = 4.
        if (n.max != n.min) return std::nullopt;
        return *l * n.min;
      }
    }
    return std::nullopt;
  }

  static bool isOneCharacter(const Node& g) {
    const Node& n = unwrapped(g);
    return n.kind == Node::Kind::Set || (n.kind == Node::Kind::Literal && n.text.size() == 1);
  }

  // True for one or more of a single character or set, with capturing groups looked through:
  // [a-z]+, (\w+) and (\d)+ qualify, while a* does not because it may be empty.
  static bool isCharacterRun(const Node& g) {
    const Node& n = unwrapped(g);
    return n.kind == Node::Kind::Repetition && n.min == 1 && n.max == -1 && isOneCharacter(*n.children.front());
  }

  static std::string quoted(std::u16string_view text) {
    std::string out = "\"";
    for (char16_t c : text) out += base::Sprintf("\\u{%x}", {static_cast<int>(c)});
    return out + "\"";
  }

  static std::string emitSet(const CharacterSet& s) {
    std::vector<std::string> parts;
    for (auto [low, high] : s.ranges) {
      // The set behind "." names U+2028 and U+2029, which the solver's texts cannot hold, so that
      // range is dropped here.
      if (low > maxCharacter) continue;
      high = std::min(high, maxCharacter);
      if (low == high) {
        parts.push_back("(str.to_re " + quoted(std::u16string(1, static_cast<char16_t>(low))) + ")");
      } else {
        parts.push_back("(re.range " + quoted(std::u16string(1, static_cast<char16_t>(low))) + " " +
                        quoted(std::u16string(1, static_cast<char16_t>(high))) + ")");
      }
    }
    std::string set;
    if (parts.empty()) {
      set = "re.none";
    } else if (parts.size() == 1) {
      set = parts.front();
    } else {
      set = "(re.union";
      for (const auto& p : parts) set += " " + p;
      set += ")";
    }
    // re.comp alone would also accept the empty text and longer ones; the intersection with
    // re.allchar keeps the result to one character.
    if (!s.negated) return set;
    // Any one character but those of the set.
    return "(re.inter re.allchar (re.comp " + set + "))";
  }

  // Writes the SMT-LIB term for n. Groups leave no trace in it, as these terms have no captures;
  // group bounds come from GroupSearch instead.
  static std::string emit(const Node& n) {
    switch (n.kind) {
      case Node::Kind::Group:
        return emit(*n.children.front());
      case Node::Kind::Empty:
        return "(str.to_re \"\")";
      case Node::Kind::Literal:
        return "(str.to_re " + quoted(n.text) + ")";
      case Node::Kind::Set:
        return emitSet(n.set);
      case Node::Kind::Concatenation:
      case Node::Kind::Alternation: {
        // Adjacent literals read as one text.
        std::vector<std::string> parts;
        std::u16string pending;
        auto flush = [&] {
          if (!pending.empty()) parts.push_back("(str.to_re " + quoted(pending) + ")");
          pending.clear();
        };
        for (const auto& c : n.children) {
          // Only a concatenation may join literals; in a|b they are separate choices. For ab\d the
          // pending text becomes "ab", followed by the digit range.
          if (n.kind == Node::Kind::Concatenation && unwrapped(*c).kind == Node::Kind::Literal) {
            pending += unwrapped(*c).text;
            continue;
          }
          // Text gathered so far must go out before this part, or the order of the pattern would
          // be lost.
          flush();
          parts.push_back(emit(*c));
        }
        flush();
        if (parts.size() == 1) return parts.front();
        std::string out = n.kind == Node::Kind::Concatenation ? "(re.++" : "(re.union";
        for (const auto& p : parts) out += " " + p;
        return out + ")";
      }
      case Node::Kind::Repetition: {
        const std::string inner = emit(*n.children.front());
        if (n.max == -1) {
          if (n.min == 0) return "(re.* " + inner + ")";
          if (n.min == 1) return "(re.+ " + inner + ")";
          // An open upper bound is split into the required turns and a star: a{2,} is a loop of
          // exactly 2 followed by re.* of the same term.
          return base::Sprintf("(re.++ ((_ re.loop %d %d) %s) (re.* %s))", {n.min, n.min, inner, inner});
        }
        if (n.max == 0) return "(str.to_re \"\")";
        if (n.min == 0 && n.max == 1) return "(re.opt " + inner + ")";
        return base::Sprintf("((_ re.loop %d %d) %s)", {n.min, n.max, inner});
      }
    }
    return "re.none";
  }

  std::u16string_view p_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool alternativesAtTop_ = false;
  int64_t groups_ = 0;
};

// The least number of characters a match of n has.
int64_t shortestMatch(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Empty:
      return 0;
    case Node::Kind::Literal:
      return static_cast<int64_t>(n.text.size());
    case Node::Kind::Set:
      return 1;
    case Node::Kind::Group:
      return shortestMatch(*n.children.front());
    case Node::Kind::Concatenation: {
      int64_t sum = 0;
      for (const auto& c : n.children) sum += shortestMatch(*c);
      return sum;
    }
    case Node::Kind::Alternation: {
      // -1 marks that no alternative has been seen yet.
      int64_t least = -1;
      for (const auto& c : n.children) {
        const int64_t l = shortestMatch(*c);
        if (least < 0 || l < least) least = l;
      }
      return std::max<int64_t>(least, 0);
    }
    case Node::Kind::Repetition:
      // The fewest turns of the shortest turn: (?:ab|c){3} needs 3 * 1 = 3 characters.
      return n.min * shortestMatch(*n.children.front());
  }
  return 0;
}

// Whether some repetition of n may take more than one turn of a part that
// can match the empty text: the JDK's loops stop such turns in ways of their
// own, which the search below does not follow.
bool repeatsEmptyMatches(const Node& n) {
  // (a*)* is caught, since its part can be empty and repeats without limit; (a*)? is not, as it
  // takes one turn at most.
  if (n.kind == Node::Kind::Repetition && n.max != 1 && n.max != 0 && shortestMatch(*n.children.front()) == 0) {
    return true;
  }
  return std::any_of(n.children.begin(), n.children.end(), [](const NodePtr& c) { return repeatsEmptyMatches(*c); });
}

// Membership in the ranges, turned round for a negated set.
bool contains(const CharacterSet& s, char16_t c) {
  const bool within = std::any_of(s.ranges.begin(), s.ranges.end(),
                                  [c](const auto& r) { return char32_t{c} >= r.first && char32_t{c} <= r.second; });
  return within != s.negated;
}

// The JDK's backtracking search: alternatives in their order, greedy
// repetitions taking as many turns as they can first, and a group holding
// what its last turn that stayed part of the match took.
class GroupSearch {
 public:
  using Next = std::function<bool(size_t)>;

  // Two slots for each group, start and end, with -1 for a group that took no part. Slots 0 and 1
  // stand for the whole match and are filled in by the caller.
  GroupSearch(std::u16string_view text, int64_t groups) : t_(text), bounds_(2 * (groups + 1), -1) {}

  // Matches n at i, then calls next with the position reached. If next returns false, the
  // remaining ways to match n are tried, so backtracking is simply returning false. True means
  // that the rest of the pattern matched too.
  bool match(const Node& n, size_t i, const Next& next) {
    // Running out of steps looks like a mismatch here, so the caller must ask exhausted() before
    // believing a false.
    if (++steps_ > maxSteps) return false;
    switch (n.kind) {
      case Node::Kind::Empty:
        return next(i);
      case Node::Kind::Literal:
        // i is at most the text's length, as substr requires, because each step only moves past
        // characters it has matched. Near the end the slice is shorter than the literal and
        // compares unequal.
        if (t_.substr(i).substr(0, n.text.size()) != n.text) return false;
        return next(i + n.text.size());
      case Node::Kind::Set:
        if (i >= t_.size() || !contains(n.set, t_[i])) return false;
        return next(i + 1);
      case Node::Kind::Concatenation:
        return sequence(n, 0, i, next);
      case Node::Kind::Alternation:
        for (const auto& c : n.children) {
          if (match(*c, i, next)) return true;
        }
        return false;
      case Node::Kind::Repetition:
        return repeat(n, 0, i, next);
      case Node::Kind::Group: {
        const size_t at = 2 * static_cast<size_t>(n.group);
        // The bounds are set before the rest is tried and put back if it fails. With (a|ab)(c) on
        // abc, group 1 first holds 0 to 1, is reset when c fails at 1, and then holds 0 to 2.
        return match(*n.children.front(), i, [&, at, i](size_t j) {
          const int64_t start = bounds_[at];
          const int64_t end = bounds_[at + 1];
          bounds_[at] = static_cast<int64_t>(i);
          bounds_[at + 1] = static_cast<int64_t>(j);
          if (next(j)) return true;
          bounds_[at] = start;
          bounds_[at + 1] = end;
          return false;
        });
      }
    }
    return false;
  }

  bool exhausted() const { return steps_ > maxSteps; }
  std::vector<int64_t>& bounds() { return bounds_; }

 private:
  static constexpr int64_t maxSteps = 1000000;

  // Matches the children from index k on, each one's callback starting the next; after the last
  // child it hands over to next.
  bool sequence(const Node& n, size_t k, size_t i, const Next& next) {
    if (k == n.children.size()) return next(i);
    return match(*n.children[k], i, [&, k](size_t j) { return sequence(n, k + 1, j, next); });
  }

  // Tries one more turn before going on with the rest. With a*ab on aab it takes both a's, fails
  // to find the next a at 2, falls back to one turn and matches from 1. The turns must consume
  // text, which repeatsEmptyMatches() ensures beforehand for loops of more than one turn.
  bool repeat(const Node& n, int64_t count, size_t i, const Next& next) {
    if (n.max == -1 || count < n.max) {
      if (match(*n.children.front(), i, [&, count](size_t j) { return repeat(n, count + 1, j, next); })) return true;
      // Once the steps are spent the search must unwind, not try the rest with fewer turns.
      if (exhausted()) return false;
    }
    return count >= n.min && next(i);
  }

  std::u16string_view t_;
  std::vector<int64_t> bounds_;
  int64_t steps_ = 0;
};

}  // namespace

std::optional<JavaRegex> TranslateJavaRegex(std::u16string_view pattern) { return Parser(pattern).parse(); }

// Start and end offsets by group number, the whole match first. Finding (\d+)- in ab12- fails at 0
// and 1, then gives 2, 5, 2, 4 from start 2. nullopt means either no match or a case that is not
// decided here.
std::optional<std::vector<int64_t>> JavaRegexGroupBounds(std::u16string_view pattern, std::u16string_view text,
                                                         bool find) {
  NodePtr tree;
  auto regex = Parser(pattern).parse(&tree);
  if (!regex || repeatsEmptyMatches(*tree) || text.size() > maxGroupSearchText) return std::nullopt;
  // The text's length is a valid start as well, where a pattern that can be empty still matches.
  for (size_t start = 0; start <= text.size(); start++) {
    // A full match or a "^" allows only the start at 0.
    if (start > 0 && (!find || regex->anchoredAtStart)) break;
    // A new search for each start, so bounds from a failed start do not leak and the step limit
    // applies to each start by itself.
    GroupSearch search(text, regex->groups);
    const bool toEnd = !find || regex->anchoredAtEnd;
    size_t end = 0;
    const bool found = search.match(*tree, start, [&](size_t j) {
      // Refusing an early end sends the search back for another way: for a full match of a|ab on
      // ab, the end at 1 is refused and the second alternative reaches 2.
      if (toEnd && j != text.size()) return false;
      end = j;
      return true;
    });
    // Must come before moving on: a later start could otherwise be reported although an earlier
    // one was left undecided.
    if (search.exhausted()) return std::nullopt;
    if (found) {
      auto bounds = std::move(search.bounds());
      bounds[0] = static_cast<int64_t>(start);
      bounds[1] = static_cast<int64_t>(end);
      return bounds;
    }
  }
  return std::nullopt;
}

// The whole texts in which the pattern is found, as one term: any text may stand before and after
// the body, except on a side that is anchored.
std::string JavaRegexFindLanguage(const JavaRegex& regex) {
  const std::string anything = "(re.* re.allchar)";
  std::string out = "(re.++";
  if (!regex.anchoredAtStart) out += " " + anything;
  out += " " + regex.body;
  if (!regex.anchoredAtEnd) out += " " + anything;
  return out + ")";
}

}  // namespace quillmark::symbolicexecution
