// Go's fmt.Sprintf for the argument kinds of FormatArg. The structure follows
// Go's printer: a verb loop, per-kind printers and the padding rules of its
// formatter, so that widths, flags and the "%!" error forms come out alike.
#include "base/format.h"

#include <algorithm>
#include <cmath>

#include "base/strconv.h"
#include "base/time.h"

namespace quillmark::base {

namespace {

constexpr char kLowerDigits[] = "0123456789abcdefx";
constexpr char kUpperDigits[] = "0123456789ABCDEFX";

int runeCount(std::string_view s) {
  int n = 0;
  while (!s.empty()) {
    s.remove_prefix(static_cast<size_t>(std::max(1, DecodeRuneInString(s).size)));
    ++n;
  }
  return n;
}

bool canBackquote(std::string_view s) {
  while (!s.empty()) {
    auto d = DecodeRuneInString(s);
    if (d.size == 1 && d.rune == kRuneError) return false;
    if (d.rune == 0xFEFF) return false;
    if ((d.rune < ' ' && d.rune != '\t') || d.rune == '`' || d.rune == 0x7F) return false;
    s.remove_prefix(static_cast<size_t>(d.size));
  }
  return true;
}

struct Flags {
  bool plus = false, minus = false, sharp = false, space = false, zero = false;
  bool plusV = false, sharpV = false;
  bool widPresent = false, precPresent = false;
  int wid = 0, prec = 0;
};

// The Go type name of a pretty value as fmt would show it in "%!verb(type=value)".
std::string goTypeName(const PrettyValue& v) {
  if (!v.type_name.empty()) return v.type_name;
  switch (v.kind) {
    case PrettyValue::Kind::Bool: return "bool";
    case PrettyValue::Kind::Int: return "int";
    case PrettyValue::Kind::Uint: return "uint";
    case PrettyValue::Kind::Float: return "float64";
    case PrettyValue::Kind::String: return "string";
    case PrettyValue::Kind::Pointer:
      return v.elements.empty() ? "<nil>" : "*" + goTypeName(v.elements[0]);
    default: return "<nil>";
  }
}

class Printer {
 public:
  std::string buf;

  void Run(std::string_view format, std::initializer_list<FormatArg> args);

 private:
  Flags f_;
  bool erroring_ = false;

  // ---- the formatter: padding and the scalar forms
  void writePadding(int n) {
    if (n <= 0) return;
    buf.append(static_cast<size_t>(n), f_.zero ? '0' : ' ');
  }
  void pad(std::string_view s) {
    if (!f_.widPresent || f_.wid == 0) {
      buf += s;
      return;
    }
    int width = f_.wid - runeCount(s);
    if (!f_.minus) {
      writePadding(width);
      buf += s;
    } else {
      buf += s;
      writePadding(width);
    }
  }
  // Pads without zeros: for texts that the zero flag must not touch.
  void padNoZero(std::string_view s) {
    bool old = f_.zero;
    f_.zero = false;
    pad(s);
    f_.zero = old;
  }
  std::string_view truncate(std::string_view s) const {
    if (!f_.precPresent) return s;
    int n = f_.prec;
    size_t i = 0;
    while (i < s.size()) {
      if (--n < 0) return s.substr(0, i);
      i += static_cast<size_t>(std::max(1, DecodeRuneInString(s.substr(i)).size));
    }
    return s;
  }

  void fmtBoolean(bool v) { pad(v ? "true" : "false"); }
  void fmtInteger(uint64_t u, int base, bool isSigned, char32_t verb, const char* digits);
  void fmtUnicode(uint64_t u);
  void fmtC(uint64_t c) {
    char32_t r = c > 0x10FFFF ? kRuneError : static_cast<char32_t>(c);
    std::string s;
    AppendRune(s, r);
    pad(s);
  }
  void fmtQc(uint64_t c) {
    char32_t r = c > 0x10FFFF ? kRuneError : static_cast<char32_t>(c);
    pad(f_.plus ? QuoteRuneToASCII(r) : QuoteRune(r));
  }
  void fmtFloatText(double v, int size, char verb, int prec);
  void fmtS(std::string_view s) { pad(truncate(s)); }
  void fmtSx(std::string_view s, const char* digits);
  void fmtQ(std::string_view s) {
    s = truncate(s);
    if (f_.sharp && canBackquote(s)) {
      pad("`" + std::string(s) + "`");
      return;
    }
    pad(f_.plus ? QuoteToASCII(s) : Quote(s));
  }

  // ---- the printer: one argument per verb
  void printArg(const FormatArg& arg, char32_t verb);
  void printInteger(uint64_t v, bool isSigned, char32_t verb, const std::string& type);
  void printFloat(double v, int size, char32_t verb, const std::string& type);
  void printString(std::string_view s, char32_t verb, const std::string& type);
  void printBool(bool v, char32_t verb, const std::string& type);
  void printValue(const PrettyValue& v, char32_t verb, int depth);
  void printTypeAndValue(const FormatArg& arg);

  template <class PrintValue>
  void badVerb(char32_t verb, std::string_view type, PrintValue&& printValue) {
    erroring_ = true;
    buf += "%!";
    AppendRune(buf, verb);
    buf += '(';
    buf += type;
    buf += '=';
    printValue();
    buf += ')';
    erroring_ = false;
  }
};

void Printer::fmtInteger(uint64_t u, int base, bool isSigned, char32_t verb, const char* digits) {
  bool negative = isSigned && static_cast<int64_t>(u) < 0;
  if (negative) u = 0 - u;
  int prec = 0;
  if (f_.precPresent) {
    prec = f_.prec;
    if (prec == 0 && u == 0) {  // precision 0 and value 0 print nothing but padding
      bool old = f_.zero;
      f_.zero = false;
      writePadding(f_.wid);
      f_.zero = old;
      return;
    }
  } else if (f_.zero && f_.widPresent) {
    prec = f_.wid;
    if (negative || f_.plus || f_.space) prec--;  // room for the sign
  }
  std::string out;  // built backwards
  auto ubase = static_cast<uint64_t>(base);
  while (u >= ubase) {
    out += digits[u % ubase];
    u /= ubase;
  }
  out += digits[u];
  while (static_cast<int>(out.size()) < prec) out += '0';
  if (f_.sharp) {
    switch (base) {
      case 2: out += "b0"; break;
      case 8:
        if (out.back() != '0') out += '0';
        break;
      case 16:
        out += digits[16];
        out += '0';
        break;
      default: break;
    }
  }
  if (verb == 'O') out += "o0";
  if (negative) {
    out += '-';
  } else if (f_.plus) {
    out += '+';
  } else if (f_.space) {
    out += ' ';
  }
  std::reverse(out.begin(), out.end());
  padNoZero(out);  // zero padding was done as precision above
}

void Printer::fmtUnicode(uint64_t u) {
  int prec = 4;
  if (f_.precPresent && f_.prec > 4) prec = f_.prec;
  std::string hex = FormatUint(u, 16);
  std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  std::string out = "U+";
  if (static_cast<int>(hex.size()) < prec) out.append(static_cast<size_t>(prec) - hex.size(), '0');
  out += hex;
  if (f_.sharp && u <= 0x10FFFF && IsPrint(static_cast<char32_t>(u))) {
    out += " '";
    AppendRune(out, static_cast<char32_t>(u));
    out += '\'';
  }
  padNoZero(out);
}

void Printer::fmtFloatText(double v, int size, char verb, int prec) {
  if (f_.precPresent) prec = f_.prec;
  std::string num = FormatFloat(v, verb, prec, size);
  if (num[0] != '-' && num[0] != '+') num.insert(0, 1, '+');
  if (f_.space && num[0] == '+' && !f_.plus) num[0] = ' ';
  if (num[1] == 'I' || num[1] == 'N') {  // infinities and NaN are not padded with zeros
    if (num[1] == 'N' && !f_.space && !f_.plus) num.erase(0, 1);
    padNoZero(num);
    return;
  }
  if (f_.sharp && verb != 'b') {  // keep a decimal point and trailing zeros
    int digits = 0;
    if (verb == 'v' || verb == 'g' || verb == 'G' || verb == 'x') digits = prec == -1 ? 6 : prec;
    std::string tail;
    bool hasDecimalPoint = false;
    bool sawNonzeroDigit = false;
    for (size_t i = 1; i < num.size(); ++i) {
      char c = num[i];
      if (c == '.') {
        hasDecimalPoint = true;
      } else if (c == 'p' || c == 'P' || ((c == 'e' || c == 'E') && verb != 'x' && verb != 'X')) {
        tail = num.substr(i);
        num.resize(i);
        break;
      } else {
        if (c != '0') sawNonzeroDigit = true;
        if (sawNonzeroDigit) digits--;
      }
    }
    if (!hasDecimalPoint) {
      if (num.size() == 2 && num[1] == '0') digits--;
      num += '.';
    }
    for (; digits > 0; --digits) num += '0';
    num += tail;
  }
  if (f_.plus || num[0] != '+') {
    if (f_.zero && f_.widPresent && f_.wid > static_cast<int>(num.size())) {
      buf += num[0];
      writePadding(f_.wid - static_cast<int>(num.size()));
      buf.append(num, 1);
      return;
    }
    pad(num);
    return;
  }
  pad(std::string_view(num).substr(1));
}

void Printer::fmtSx(std::string_view s, const char* digits) {
  int length = static_cast<int>(s.size());
  if (f_.precPresent && f_.prec < length) length = f_.prec;
  int width = 2 * length;
  if (width > 0) {
    if (f_.space) {
      if (f_.sharp) width *= 2;
      width += length - 1;
    } else if (f_.sharp) {
      width += 2;
    }
  } else {
    if (f_.widPresent) writePadding(f_.wid);
    return;
  }
  if (f_.widPresent && f_.wid > width && !f_.minus) writePadding(f_.wid - width);
  if (f_.sharp) {
    buf += '0';
    buf += digits[16];
  }
  for (int i = 0; i < length; ++i) {
    if (f_.space && i > 0) {
      buf += ' ';
      if (f_.sharp) {
        buf += '0';
        buf += digits[16];
      }
    }
    auto c = static_cast<unsigned char>(s[static_cast<size_t>(i)]);
    buf += digits[c >> 4];
    buf += digits[c & 0xF];
  }
  if (f_.widPresent && f_.wid > width && f_.minus) writePadding(f_.wid - width);
}

void Printer::printInteger(uint64_t v, bool isSigned, char32_t verb, const std::string& type) {
  switch (verb) {
    case 'v':
      if (f_.sharpV && !isSigned) {
        bool old = f_.sharp;
        f_.sharp = true;
        fmtInteger(v, 16, false, 'v', kLowerDigits);
        f_.sharp = old;
      } else {
        fmtInteger(v, 10, isSigned, verb, kLowerDigits);
      }
      return;
    case 'd': fmtInteger(v, 10, isSigned, verb, kLowerDigits); return;
    case 'b': fmtInteger(v, 2, isSigned, verb, kLowerDigits); return;
    case 'o':
    case 'O': fmtInteger(v, 8, isSigned, verb, kLowerDigits); return;
    case 'x': fmtInteger(v, 16, isSigned, verb, kLowerDigits); return;
    case 'X': fmtInteger(v, 16, isSigned, verb, kUpperDigits); return;
    case 'c': fmtC(v); return;
    case 'q': fmtQc(v); return;
    case 'U': fmtUnicode(v); return;
    default: badVerb(verb, type, [&] { printInteger(v, isSigned, 'v', type); });
  }
}

void Printer::printFloat(double v, int size, char32_t verb, const std::string& type) {
  switch (verb) {
    case 'v': fmtFloatText(v, size, 'g', -1); return;
    case 'b':
    case 'g':
    case 'G':
    case 'x':
    case 'X': fmtFloatText(v, size, static_cast<char>(verb), -1); return;
    case 'f':
    case 'e':
    case 'E': fmtFloatText(v, size, static_cast<char>(verb), 6); return;
    case 'F': fmtFloatText(v, size, 'f', 6); return;
    default: badVerb(verb, type, [&] { printFloat(v, size, 'v', type); });
  }
}

void Printer::printString(std::string_view s, char32_t verb, const std::string& type) {
  switch (verb) {
    case 'v':
      if (f_.sharpV) {
        fmtQ(s);
      } else {
        fmtS(s);
      }
      return;
    case 's': fmtS(s); return;
    case 'x': fmtSx(s, kLowerDigits); return;
    case 'X': fmtSx(s, kUpperDigits); return;
    case 'q': fmtQ(s); return;
    default: badVerb(verb, type, [&] { printString(s, 'v', type); });
  }
}

void Printer::printBool(bool v, char32_t verb, const std::string& type) {
  if (verb == 't' || verb == 'v') {
    fmtBoolean(v);
    return;
  }
  badVerb(verb, type, [&] { printBool(v, 'v', type); });
}

// Go's %v, %+v and %#v of a value of any shape; the verb reaches the scalars.
// Pointers print as "&" + value at any depth (Go prints nested ones as
// addresses, which would make texts differ from run to run).
void Printer::printValue(const PrettyValue& v, char32_t verb, int depth) {
  using K = PrettyValue::Kind;
  switch (v.kind) {
    case K::Nil:  // a nil field prints the same for every verb
      if (f_.sharpV) {
        buf += v.type_name.empty() ? "nil" : v.type_name + "(nil)";
      } else {
        padNoZero("<nil>");
      }
      return;
    case K::Bool: printBool(v.bool_value, verb, goTypeName(v)); return;
    case K::Int: printInteger(static_cast<uint64_t>(v.int_value), true, verb, goTypeName(v)); return;
    case K::Uint: printInteger(v.uint_value, false, verb, goTypeName(v)); return;
    case K::Float: printFloat(v.float_value, v.type_name == "float32" ? 32 : 64, verb, goTypeName(v)); return;
    case K::String: printString(v.string_value, verb, goTypeName(v)); return;
    case K::Pointer:
      if (v.elements.empty()) {
        printValue(PrettyValue::Nil(), verb, depth);
        return;
      }
      buf += '&';
      printValue(v.elements[0], verb, depth + 1);
      return;
    case K::Record:
      if (f_.sharpV) buf += v.type_name;
      buf += '{';
      for (size_t i = 0; i < v.fields.size(); ++i) {
        if (i > 0) buf += f_.sharpV ? ", " : " ";
        if (f_.plusV || f_.sharpV) {
          buf += v.fields[i].name;
          buf += ':';
        }
        printValue(v.fields[i].value, verb, depth + 1);
      }
      buf += '}';
      return;
    case K::List:
      if (f_.sharpV) {
        buf += v.type_name;
        buf += '{';
      } else {
        buf += '[';
      }
      for (size_t i = 0; i < v.elements.size(); ++i) {
        if (i > 0) buf += f_.sharpV ? ", " : " ";
        printValue(v.elements[i], verb, depth + 1);
      }
      buf += f_.sharpV ? '}' : ']';
      return;
    case K::Map:
      if (f_.sharpV) {
        buf += v.type_name;
        buf += '{';
      } else {
        buf += "map[";
      }
      for (size_t i = 0; i < v.fields.size(); ++i) {
        if (i > 0) buf += f_.sharpV ? ", " : " ";
        if (i < v.map_keys.size()) {
          printValue(v.map_keys[i], verb, depth + 1);
        } else {
          printString(v.fields[i].name, verb, "string");
        }
        buf += ':';
        printValue(v.fields[i].value, verb, depth + 1);
      }
      buf += f_.sharpV ? '}' : ']';
      return;
  }
}

void Printer::printArg(const FormatArg& arg, char32_t verb) {
  using K = FormatArg::Kind;
  switch (arg.kind()) {
    case K::Nil:
      if (verb == 'T' || verb == 'v') {
        padNoZero("<nil>");
      } else {
        buf += "%!";
        AppendRune(buf, verb);
        buf += "(<nil>)";
      }
      return;
    case K::Bool: printBool(arg.bool_value(), verb, "bool"); return;
    case K::Int: printInteger(static_cast<uint64_t>(arg.int_value()), true, verb, "int"); return;
    case K::Uint: printInteger(arg.uint_value(), false, verb, "uint"); return;
    case K::Float: printFloat(arg.float_value(), 64, verb, "float64"); return;
    case K::String: printString(arg.string_value(), verb, "string"); return;
    case K::Error:
      // An error prints its text for the string verbs (Go calls its Error
      // method); otherwise as the plain error value it is in Go.
      if (!erroring_ && !f_.sharpV && (verb == 'v' || verb == 's' || verb == 'x' || verb == 'X' || verb == 'q')) {
        printString(arg.error_value()->Message(), verb, "string");
        return;
      }
      if (f_.sharpV) {
        buf += "&errors.errorString{s:" + Quote(arg.error_value()->Message()) + "}";
        return;
      }
      buf += "&{";
      printString(arg.error_value()->Message(), verb, "string");
      buf += '}';
      return;
    case K::Duration:
      // time.Duration: its String method serves the string verbs, the
      // integer verbs see the count of nanoseconds.
      if (!erroring_ && !f_.sharpV && (verb == 'v' || verb == 's' || verb == 'x' || verb == 'X' || verb == 'q')) {
        printString(FormatDuration(Duration(arg.int_value())), verb, "string");
        return;
      }
      printInteger(static_cast<uint64_t>(arg.int_value()), true, verb, "time.Duration");
      return;
    case K::Printable:
    case K::Pretty: {
      PrettyValue value = arg.kind() == K::Pretty ? *arg.pretty_value() : arg.printable_value()->ToPretty();
      if (verb == 'v' && f_.sharpV && f_.space) {
        buf += PrettyFormat(value);
        return;
      }
      printValue(value, verb, 0);
      return;
    }
  }
}

void Printer::printTypeAndValue(const FormatArg& arg) {
  using K = FormatArg::Kind;
  switch (arg.kind()) {
    case K::Nil: buf += "<nil>"; return;
    case K::Bool: buf += "bool="; break;
    case K::Int: buf += "int="; break;
    case K::Uint: buf += "uint="; break;
    case K::Float: buf += "float64="; break;
    case K::String: buf += "string="; break;
    case K::Error: buf += "*errors.errorString="; break;
    case K::Duration: buf += "time.Duration="; break;
    case K::Printable:
    case K::Pretty: {
      PrettyValue value = arg.kind() == K::Pretty ? *arg.pretty_value() : arg.printable_value()->ToPretty();
      if (value.kind == PrettyValue::Kind::Nil) {
        buf += "<nil>";
        return;
      }
      buf += goTypeName(value);
      buf += '=';
      printValue(value, 'v', 0);
      return;
    }
  }
  printArg(arg, 'v');
}

std::pair<int, bool> parsenum(std::string_view s, size_t& i) {
  int num = 0;
  bool present = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (num > 1000000) {  // Go gives up on absurd widths and eats the rest
      i = s.size();
      return {0, false};
    }
    num = num * 10 + (s[i] - '0');
    present = true;
  }
  return {num, present};
}

void Printer::Run(std::string_view format, std::initializer_list<FormatArg> args) {
  const FormatArg* a = args.begin();
  size_t nargs = args.size();
  size_t argNum = 0;
  size_t end = format.size();
  for (size_t i = 0; i < end;) {
    size_t lasti = i;
    while (i < end && format[i] != '%') ++i;
    if (i > lasti) buf.append(format.substr(lasti, i - lasti));
    if (i >= end) break;
    ++i;  // the '%'
    f_ = Flags{};
    for (; i < end; ++i) {
      char c = format[i];
      if (c == '#') {
        f_.sharp = true;
      } else if (c == '0') {
        f_.zero = !f_.minus;  // zero padding only on the left
      } else if (c == '+') {
        f_.plus = true;
      } else if (c == '-') {
        f_.minus = true;
        f_.zero = false;
      } else if (c == ' ') {
        f_.space = true;
      } else {
        break;
      }
    }
    std::tie(f_.wid, f_.widPresent) = parsenum(format, i);
    if (i + 1 < end && format[i] == '.') {
      ++i;
      std::tie(f_.prec, f_.precPresent) = parsenum(format, i);
      if (!f_.precPresent) {
        f_.prec = 0;
        f_.precPresent = true;
      }
    }
    if (i >= end) {
      buf += "%!(NOVERB)";
      break;
    }
    auto d = DecodeRuneInString(format.substr(i));
    char32_t verb = d.rune;
    i += static_cast<size_t>(d.size);
    if (verb == '%') {  // takes no argument and ignores width and precision
      buf += '%';
      continue;
    }
    if (argNum >= nargs) {
      buf += "%!";
      AppendRune(buf, verb);
      buf += "(MISSING)";
      continue;
    }
    if (verb == 'v') {
      f_.sharpV = f_.sharp;
      f_.sharp = false;
      f_.plusV = f_.plus;
      f_.plus = false;
    }
    printArg(a[argNum], verb);
    ++argNum;
  }
  if (argNum < nargs) {
    f_ = Flags{};
    buf += "%!(EXTRA ";
    for (size_t k = argNum; k < nargs; ++k) {
      if (k > argNum) buf += ", ";
      printTypeAndValue(a[k]);
    }
    buf += ')';
  }
}

}  // namespace

std::string Sprintf(std::string_view format, std::initializer_list<FormatArg> args) {
  Printer p;
  p.Run(format, args);
  return std::move(p.buf);
}

}  // namespace quillmark::base
