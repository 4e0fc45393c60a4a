// Go-compatible durations and RFC 3339 time stamps.
#include "base/time.h"

#include <optional>

namespace quillmark::base {

namespace {
constexpr uint64_t kSecond = 1'000'000'000;

// Writes the fraction v / 10^prec (".25") without trailing zeros in front of
// buf[w]; returns the new start and v / 10^prec.
int fmtFrac(char* buf, int w, uint64_t& v, int prec) {
  bool print = false;
  for (int i = 0; i < prec; ++i) {
    auto digit = static_cast<char>(v % 10);
    // Digits come out last first, and zeros are dropped until a nonzero digit is seen. With v =
    // 1500 and prec = 3 the digits 0, 0, 5 give ".5" and leave v = 1. If all are zero, the point
    // is left out too.
    print = print || digit != 0;
    if (print) buf[--w] = static_cast<char>('0' + digit);
    v /= 10;
  }
  if (print) buf[--w] = '.';
  return w;
}

// Writes v in decimal in front of buf[w] and returns the new start. Zero has its own branch
// because the loop would write nothing for it.
int fmtInt(char* buf, int w, uint64_t v) {
  if (v == 0) {
    buf[--w] = '0';
    return w;
  }
  while (v > 0) {
    buf[--w] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return w;
}

// The time package's own quoting: non-ASCII and control bytes as \xNN.
std::string timeQuote(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  // Bytes are taken as unsigned so that the comparison with 0x80 and the shift work. A multi-byte
  // character is escaped byte by byte: "µ" becomes \xc2\xb5.
  for (unsigned char c : s) {
    if (c >= 0x80 || c < ' ') {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      if (c == '"' || c == '\\') out += '\\';
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}
}  // namespace

std::string FormatDuration(Duration d) {
  // The text is built from the end of buf towards its start, smallest unit first. The longest one,
  // "-2562047h47m16.854775808s", has 25 bytes.
  char buf[32];
  int w = sizeof buf;
  auto u = static_cast<uint64_t>(d.count());
  bool neg = d.count() < 0;
  // Negating the unsigned value also works for the smallest int64_t, whose magnitude 2^63 has no
  // signed form.
  if (neg) u = 0 - u;
  if (u < kSecond) {
    int prec = 0;
    buf[--w] = 's';
    if (u == 0) return "0s";
    if (u < 1000) {
      prec = 0;
      buf[--w] = 'n';
    } else if (u < 1'000'000) {
      // 1500 ns is shown as "1.5µs". The two bytes of "µ" are stored in reverse order because buf
      // fills backwards.
      prec = 3;
      buf[--w] = '\xB5';  // "µ" is 0xC2 0xB5
      buf[--w] = '\xC2';
    } else {
      prec = 6;
      buf[--w] = 'm';
    }
    w = fmtFrac(buf, w, u, prec);
    w = fmtInt(buf, w, u);
  } else {
    buf[--w] = 's';
    // For 3723500000000 ns this writes ".5" and leaves 3723 seconds. Then 3723 % 60 gives 3, the
    // remaining 62 minutes give 2, and 1 hour is left: "1h2m3.5s".
    w = fmtFrac(buf, w, u, 9);
    w = fmtInt(buf, w, u % 60);
    u /= 60;
    if (u > 0) {
      buf[--w] = 'm';
      w = fmtInt(buf, w, u % 60);
      u /= 60;
      // Hours are the largest unit and are not reduced, so two days read "48h0m0s".
      if (u > 0) {
        buf[--w] = 'h';
        w = fmtInt(buf, w, u);
      }
    }
  }
  if (neg) buf[--w] = '-';
  return std::string(buf + w, buf + sizeof buf);
}

Result<Duration> ParseDuration(std::string_view s) {
  const std::string_view orig = s;
  auto invalid = [&] { return NewError("time: invalid duration " + timeQuote(orig)); };
  // Magnitudes up to 2^63 are let through while reading, because that value is valid with a minus
  // sign. The bound for positive results is applied at the end.
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  uint64_t d = 0;
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  // Zero, with or without a sign, is the one number that needs no unit.
  if (s == "0") return Duration(0);
  if (s.empty()) return invalid();
  while (!s.empty()) {
    uint64_t v = 0;
    uint64_t f = 0;
    double scale = 1;
    if (!(s[0] == '.' || (s[0] >= '0' && s[0] <= '9'))) return invalid();
    size_t i = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      // This test keeps the multiplication from wrapping; the one after it catches a last digit
      // that goes past the limit.
      if (v > kLimit / 10) return invalid();
      v = v * 10 + static_cast<uint64_t>(s[i] - '0');
      if (v > kLimit) return invalid();
    }
    bool pre = i != 0;
    s.remove_prefix(i);
    bool post = false;
    if (!s.empty() && s[0] == '.') {
      s.remove_prefix(1);
      bool overflow = false;
      i = 0;
      for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Surplus fraction digits are skipped, not refused. As scale stops growing together with
        // f, f / scale stays the fraction read so far.
        if (overflow) continue;
        if (f > (kLimit - 1) / 10) {
          overflow = true;
          continue;
        }
        uint64_t y = f * 10 + static_cast<uint64_t>(s[i] - '0');
        if (y > kLimit) {
          overflow = true;
          continue;
        }
        f = y;
        scale *= 10;
      }
      post = i != 0;
      s.remove_prefix(i);
    }
    // "1.s" and ".5s" are accepted, but a point with no digit on either side is not.
    if (!pre && !post) return invalid();
    i = 0;
    // The unit runs up to the next digit or point, whatever the bytes are. So "1h30m" gives "h"
    // first, while "1h-2m" gives the unknown unit "h-".
    for (; i < s.size() && s[i] != '.' && !(s[i] >= '0' && s[i] <= '9'); ++i) {
    }
    if (i == 0) return NewError("time: missing unit in duration " + timeQuote(orig));
    std::string_view unitText = s.substr(0, i);
    s.remove_prefix(i);
    uint64_t unit = 0;
    // Microseconds may be spelled with the micro sign (U+00B5) or the Greek letter mu (U+03BC).
    if (unitText == "ns") {
      unit = 1;
    } else if (unitText == "us" || unitText == "\xC2\xB5s" || unitText == "\xCE\xBCs") {
      unit = 1000;
    } else if (unitText == "ms") {
      unit = 1'000'000;
    } else if (unitText == "s") {
      unit = kSecond;
    } else if (unitText == "m") {
      unit = 60 * kSecond;
    } else if (unitText == "h") {
      unit = 3600 * kSecond;
    } else {
      return NewError("time: unknown unit " + timeQuote(unitText) + " in duration " + timeQuote(orig));
    }
    // Dividing the limit first avoids a product that wraps.
    if (v > kLimit / unit) return invalid();
    v *= unit;
    if (f > 0) {
      // For "1.5h", f is 5 and scale is 10, so 1.8e12 ns are added to 3.6e12. Parts of a
      // nanosecond are cut off.
      v += static_cast<uint64_t>(static_cast<double>(f) * (static_cast<double>(unit) / scale));
      if (v > kLimit) return invalid();
    }
    d += v;
    if (d > kLimit) return invalid();
  }
  // Unsigned negation lets a magnitude of 2^63 become the smallest int64_t.
  if (neg) return Duration(static_cast<int64_t>(0 - d));
  if (d > kLimit - 1) return invalid();
  return Duration(static_cast<int64_t>(d));
}

// ---------------------------------------------------------------- RFC 3339

namespace {
using namespace std::chrono;

constexpr std::string_view kLayout = "2006-01-02T15:04:05Z07:00";
constexpr std::string_view kLayoutNano = "2006-01-02T15:04:05.999999999Z07:00";

// The width counts digits without the sign: -5 with width 4 gives "-0005". Longer numbers are not
// cut.
void appendInt(std::string& out, int64_t x, int width) {
  if (x < 0) {
    out += '-';
    x = -x;
  }
  std::string digits = std::to_string(x);
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out += '0';
  out += digits;
}

bool isDigit(std::string_view s, size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }
}  // namespace

std::string FormatRFC3339(const Time& t, bool nano) {
  // Adding the offset first makes every field below local time, including the date.
  sys_seconds local{seconds(t.unix_seconds + t.offset_seconds)};
  // Rounding down, not towards zero, keeps secs within 0..86399 before 1970 too: -1 falls on
  // 1969-12-31 with 86399 seconds.
  auto day = floor<days>(local);
  year_month_day ymd{day};
  int64_t secs = (local - day).count();
  std::string out;
  appendInt(out, static_cast<int>(ymd.year()), 4);
  out += '-';
  appendInt(out, static_cast<unsigned>(ymd.month()), 2);
  out += '-';
  appendInt(out, static_cast<unsigned>(ymd.day()), 2);
  out += 'T';
  appendInt(out, secs / 3600, 2);
  out += ':';
  appendInt(out, secs / 60 % 60, 2);
  out += ':';
  appendInt(out, secs % 60, 2);
  int64_t frac = t.nanoseconds;
  if (nano && frac != 0) {
    std::string digits = std::to_string(frac);
    // Padding to nine digits restores the leading zeros: 120 becomes "000000120" and then
    // ".00000012". A value of more than nine digits would make the count wrap.
    digits.insert(0, 9 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }
  if (t.offset_seconds == 0) {
    out += 'Z';
  } else {
    // Offsets are shown in whole minutes; leftover seconds are dropped.
    int off = t.offset_seconds / 60;
    out += off < 0 ? '-' : '+';
    if (off < 0) off = -off;
    appendInt(out, off / 60, 2);
    out += ':';
    appendInt(out, off % 60, 2);
  }
  return out;
}

Result<Time> ParseRFC3339(std::string_view s, bool nano) {
  const std::string_view value0 = s;
  const std::string_view layout = nano ? kLayoutNano : kLayout;
  auto bad = [&](std::string_view rest, std::string_view elem) {
    return NewError("parsing time " + timeQuote(value0) + " as " + timeQuote(layout) + ": cannot parse " +
                    timeQuote(rest) + " as " + timeQuote(elem));
  };
  auto outOfRange = [&](const std::string& what) {
    return NewError("parsing time " + timeQuote(value0) + ": " + what + " out of range");
  };
  // A number of exactly two digits, or with !fixed one or two.
  auto getnum = [](std::string_view& v, bool fixed) -> std::optional<int> {
    // The view advances only on success, so the error text can still quote what was not
    // understood.
    if (!isDigit(v, 0)) return std::nullopt;
    if (!isDigit(v, 1)) {
      if (fixed) return std::nullopt;
      int n = v[0] - '0';
      v.remove_prefix(1);
      return n;
    }
    int n = (v[0] - '0') * 10 + (v[1] - '0');
    v.remove_prefix(2);
    return n;
  };
  auto skip = [](std::string_view& v, char c) {
    if (v.empty() || v[0] != c) return false;
    v.remove_prefix(1);
    return true;
  };

  if (s.size() < 4) return bad(s, "2006");
  // Four characters, read as a number that may carry a sign.
  std::string_view yearText = s.substr(0, 4);
  s.remove_prefix(4);
  bool yearNeg = yearText[0] == '-';
  // The sign takes one of the four places, so "-001" is year -1.
  if (yearText[0] == '-' || yearText[0] == '+') yearText.remove_prefix(1);
  int year = 0;
  for (char c : yearText) {
    if (c < '0' || c > '9') return bad(s, "2006");
    year = year * 10 + (c - '0');
  }
  if (yearNeg) year = -year;
  if (!skip(s, '-')) return bad(s, "-");
  auto month = getnum(s, true);
  if (!month) return bad(s, "01");
  if (*month < 1 || *month > 12) return outOfRange("month");
  if (!skip(s, '-')) return bad(s, "-");
  auto day = getnum(s, true);
  // The day's range depends on the month and year, so it is checked after the whole text is read.
  // Syntax errors further on are therefore reported first.
  if (!day) return bad(s, "02");
  if (!skip(s, 'T')) return bad(s, "T");
  auto hour = getnum(s, false);
  if (!hour) return bad(s, "15");
  if (*hour >= 24) return outOfRange("hour");
  if (!skip(s, ':')) return bad(s, ":");
  auto minute = getnum(s, true);
  if (!minute) return bad(s, "04");
  if (*minute >= 60) return outOfRange("minute");
  if (!skip(s, ':')) return bad(s, ":");
  auto second = getnum(s, true);
  if (!second) return bad(s, "05");
  if (*second >= 60) return outOfRange("second");
  int64_t nsec = 0;
  // A separator without a digit after it is left for the zone step, which refuses it. As n counts
  // the separator, 10 stands for nine digits.
  if (s.size() >= 2 && (s[0] == '.' || s[0] == ',') && isDigit(s, 1)) {
    size_t n = 2;
    while (isDigit(s, n) && (!nano || n < 10)) ++n;  // the nano layout reads at most nine digits
    // Digits past the ninth are read but do not count.
    size_t used = std::min<size_t>(n, 10);
    nsec = std::stoll(std::string(s.substr(1, used - 1)));
    // Scales the digits to nanoseconds: ".12" has used = 3, so 12 is multiplied by ten seven times
    // and gives 120000000.
    for (size_t i = used; i < 10; ++i) nsec *= 10;
    s.remove_prefix(n);
  }
  int offset = 0;
  if (!s.empty() && s[0] == 'Z') {
    s.remove_prefix(1);
  } else {
    if (s.size() < 6 || s[3] != ':' || (s[0] != '+' && s[0] != '-')) return bad(s, "Z07:00");
    std::string_view hh = s.substr(1, 2);
    std::string_view mm = s.substr(4, 2);
    auto oh = getnum(hh, true);
    auto om = getnum(mm, true);
    if (!oh || !om) return bad(s, "Z07:00");
    offset = (*oh * 3600 + *om * 60) * (s[0] == '-' ? -1 : 1);
    s.remove_prefix(6);
  }
  if (!s.empty()) return NewError("parsing time " + timeQuote(value0) + ": extra text: " + timeQuote(s));
  year_month_day ymd{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(*month)),
                     std::chrono::day(static_cast<unsigned>(*day))};
  if (*day < 1 || !ymd.ok()) return outOfRange("day");
  Time t;
  // Subtracting the offset turns local time into UTC: 01:00 at +01:00 is 00:00 UTC. FormatRFC3339
  // adds it back.
  t.unix_seconds = (sys_days(ymd) + hours(*hour) + minutes(*minute) + seconds(*second) - seconds(offset))
                       .time_since_epoch()
                       .count();
  t.nanoseconds = static_cast<int32_t>(nsec);
  t.offset_seconds = offset;
  return t;
}

}  // namespace quillmark::base
