// File globs with "**", symbol expressions (RE2, linear time) and the
// widening of filters over a workspace.
#include "model/filter.h"

#include <re2/re2.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "base/strconv.h"
#include "model/ast/names.h"
#include "model/json_read.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model {

namespace fs = std::filesystem;
using base::ErrorPtr;
using base::Result;

namespace {

std::string slashed(std::string_view s) {
  std::string out(s);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::vector<std::string_view> splitSegments(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t i = s.find('/', start);
    if (i == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, i - start));
    start = i + 1;
  }
}

// Segment matching is Go's path.Match, applied to one pattern segment and one
// path segment (so neither holds "/"). Characters are UTF-8 decoded as Go
// decodes them: "?" and a class take one character, an invalid byte counting
// as U+FFFD of width one. Unlike Go, a backslash is no escape: filters turn
// backslashes into separators before they get here.

// One class bound (Go's getEsc); false when the pattern is malformed there.
bool classBound(std::string_view& chunk, char32_t& r) {
  if (chunk.empty() || chunk[0] == '-' || chunk[0] == ']') return false;
  base::DecodedRune d = base::DecodeRuneInString(chunk);
  if (d.rune == base::kRuneError && d.size == 1) return false;
  chunk.remove_prefix(static_cast<size_t>(d.size));
  r = d.rune;
  return !chunk.empty();
}

// Matches chunk (no "*") at the head of s. As in Go, the whole chunk is
// checked for well-formedness even after the match has failed.
struct ChunkMatch {
  std::string_view rest;
  bool ok = false;
  bool bad = false;
};
ChunkMatch matchChunk(std::string_view chunk, std::string_view s) {
  bool failed = false;
  while (!chunk.empty()) {
    if (!failed && s.empty()) failed = true;
    if (chunk[0] == '[') {
      char32_t r = 0;
      if (!failed) {
        base::DecodedRune d = base::DecodeRuneInString(s);
        r = d.rune;
        s.remove_prefix(static_cast<size_t>(d.size));
      }
      chunk.remove_prefix(1);
      bool negated = false;
      if (!chunk.empty() && chunk[0] == '^') {
        negated = true;
        chunk.remove_prefix(1);
      }
      bool match = false;
      for (int ranges = 0;; ++ranges) {
        if (!chunk.empty() && chunk[0] == ']' && ranges > 0) {
          chunk.remove_prefix(1);
          break;
        }
        char32_t lo = 0;
        if (!classBound(chunk, lo)) return {{}, false, true};
        char32_t hi = lo;
        if (chunk[0] == '-') {
          chunk.remove_prefix(1);
          if (!classBound(chunk, hi)) return {{}, false, true};
        }
        if (lo <= r && r <= hi) match = true;
      }
      if (match == negated) failed = true;
    } else if (chunk[0] == '?') {
      if (!failed) s.remove_prefix(static_cast<size_t>(base::DecodeRuneInString(s).size));
      chunk.remove_prefix(1);
    } else {
      if (!failed) {
        if (chunk[0] != s[0]) failed = true;
        s.remove_prefix(1);
      }
      chunk.remove_prefix(1);
    }
  }
  if (failed) return {};
  return {s, true, false};
}

// Splits off the leading stars and the chunk up to the next star outside a
// class (Go's scanChunk).
std::string_view scanChunk(std::string_view& pattern, bool& star) {
  star = false;
  while (!pattern.empty() && pattern[0] == '*') {
    pattern.remove_prefix(1);
    star = true;
  }
  bool inRange = false;
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == '[') inRange = true;
    if (pattern[i] == ']') inRange = false;
    if (pattern[i] == '*' && !inRange) break;
  }
  std::string_view chunk = pattern.substr(0, i);
  pattern.remove_prefix(i);
  return chunk;
}

// Whether the segment pattern is malformed, as Go 1.19 finds it: Go reports
// a malformed class even where the match could be decided without reading it.
bool badSegment(std::string_view pattern) {
  bool star = false;
  while (!pattern.empty()) {
    if (matchChunk(scanChunk(pattern, star), "").bad) return true;
  }
  return false;
}

bool matchSegment(std::string_view pattern, std::string_view name) {
  while (!pattern.empty()) {
    bool star = false;
    std::string_view chunk = scanChunk(pattern, star);
    if (star && chunk.empty()) return true;  // a trailing star takes the rest
    ChunkMatch m = matchChunk(chunk, name);
    // The last chunk must use up the name; otherwise the star may still.
    if (m.ok && (m.rest.empty() || !pattern.empty())) {
      name = m.rest;
      continue;
    }
    bool advanced = false;
    if (star) {
      for (size_t i = 0; i < name.size() && !advanced; ++i) {
        ChunkMatch t = matchChunk(chunk, name.substr(i + 1));
        if (t.ok && !(pattern.empty() && !t.rest.empty())) {
          name = t.rest;
          advanced = true;
        }
      }
    }
    if (!advanced) return false;
  }
  return name.empty();
}

// The pattern and the path as segments; "**" stands for any number of path
// segments. This is wildcard matching over segments, so the greedy scan with
// one resumption point is exact: a later "**" can absorb whatever an earlier
// one would, and the fixed-length run of segments between two "**" is best
// placed as early as it fits. Time O(segments of pattern × segments of
// path), no recursion, whatever the number of "**".
bool matchSegments(const std::vector<std::string_view>& p, const std::vector<std::string_view>& s) {
  constexpr size_t none = std::string_view::npos;
  size_t pi = 0, si = 0, starP = none, starS = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == "**") {
      starP = pi++;
      starS = si;
      continue;
    }
    if (pi < p.size() && matchSegment(p[pi], s[si])) {
      ++pi;
      ++si;
      continue;
    }
    if (starP == none) return false;
    pi = starP + 1;
    si = ++starS;
  }
  while (pi < p.size() && p[pi] == "**") ++pi;
  return pi == p.size();
}

// Whether some segment of the pattern is malformed.
bool badPattern(const std::vector<std::string_view>& segments) {
  return std::any_of(segments.begin(), segments.end(), badSegment);
}

// Whether a file pattern holds a dot segment or is "..".
bool climbsOrDots(const std::string& p) {
  if (p == "..") return true;
  auto starts = [&](std::string_view x) { return p.rfind(x, 0) == 0; };
  auto ends = [&](std::string_view x) { return p.size() >= x.size() && p.compare(p.size() - x.size(), x.size(), x) == 0; };
  return starts("./") || starts("../") || p.find("/./") != std::string::npos || p.find("/../") != std::string::npos ||
         ends("/.") || ends("/..");
}

// The simple name of a qualified function name without its overload suffix.
std::string simpleName(std::string_view fqn) {
  std::string name = ast::SymbolName(fqn);
  if (!name.empty() && name.back() == '!') {
    name.pop_back();
  } else if (name.size() > ast::ManglingHashLength && name[name.size() - ast::ManglingHashLength - 1] == '!') {
    name.resize(name.size() - ast::ManglingHashLength - 1);
  }
  return name;
}

}  // namespace

Result<bool> GlobMatch(std::string_view pattern, std::string_view path) {
  auto segments = splitSegments(pattern);
  if (badPattern(segments)) return Result<bool>(false, ErrBadPattern);
  return matchSegments(segments, splitSegments(path));
}

ErrorPtr AnalyzeFilter::Validate() const {
  if (!Symbol.empty() && Range.has_value()) {
    return errors::NewInternalError(errors::ErrInvalidFilter, std::make_shared<AnalyzeFilter>(*this));
  }
  if (climbsOrDots(slashed(File))) return errors::NewInternalError(ErrBadPattern, base::MakeData(File));
  if (!Symbol.empty()) {
    RE2::Options options;
    options.set_log_errors(false);
    RE2 re(Symbol, options);
    if (!re.ok()) return errors::NewInternalError(errors::ErrInvalidRegex, base::MakeData(Symbol));
  }
  return nullptr;
}

Result<bool> AnalyzeFilter::MatchesFileAndSymbol(std::string_view filePath,
                                                 const std::optional<std::string>& symbolName) const {
  if (!File.empty()) {
    std::string pattern = slashed(File);
    auto m = GlobMatch(pattern, slashed(filePath));
    if (!m.ok()) return Result<bool>(false, errors::NewInternalError(m.err, base::MakeData(File)));
    if (!m.value) return false;
  }
  if (!Symbol.empty() && symbolName.has_value()) {
    RE2::Options options;
    options.set_log_errors(false);
    RE2 re(Symbol, options);
    if (!re.ok()) return Result<bool>(false, errors::NewInternalError(errors::ErrInvalidRegex, base::MakeData(Symbol)));
    // The expression is tried on the name with its type ("Calc//Add") and on
    // the function's own name ("Add"), so that "^Add$" selects a method.
    const std::string qualified = simpleName(*symbolName);
    const size_t cut = qualified.rfind("//");
    if (!RE2::PartialMatch(qualified, re) &&
        (cut == std::string::npos || !RE2::PartialMatch(std::string_view(qualified).substr(cut + 2), re))) {
      return false;
    }
  }
  return true;
}

Result<std::vector<std::string>> AnalyzeFilter::MatchDirectory(const std::string& directoryPath) const {
  std::string pattern = slashed(File);
  auto patternSegments = splitSegments(pattern);
  if (badPattern(patternSegments)) return Result<std::vector<std::string>>(ErrBadPattern);
  if (climbsOrDots(pattern)) return Result<std::vector<std::string>>(ErrBadPattern);
  std::vector<std::string> out;
  if (pattern == ".") {
    out.emplace_back(".");
    return out;
  }
  // A depth-first walk in byte order of the names, as the glob yields them.
  std::function<void(const fs::path&, const std::string&)> walk = [&](const fs::path& dir, const std::string& rel) {
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename().string() < b.path().filename().string(); });
    for (const auto& e : entries) {
      std::string child = rel.empty() ? e.path().filename().string() : rel + "/" + e.path().filename().string();
      if (matchSegments(patternSegments, splitSegments(child))) out.push_back(child);
      std::error_code sec;
      if (e.is_directory(sec) && !e.is_symlink(sec)) walk(e.path(), child);
    }
  };
  walk(fs::path(directoryPath), "");
  return out;
}

void AnalyzeFilter::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  w.Key("File").String(File);
  w.Key("Symbol").String(Symbol);
  if (Range.has_value()) {
    w.Key("Start").BeginObject().Key("Line").Int(Range->Start.Line).Key("Column").Int(Range->Start.Column).EndObject();
    w.Key("End").BeginObject().Key("Line").Int(Range->End.Line).Key("Column").Int(Range->End.Column).EndObject();
  }
  w.EndObject();
}

ErrorPtr AnalyzeFilter::ReadJson(const nlohmann::json& v) {
  using namespace jsonread;
  if (v.is_null()) return nullptr;
  if (!v.is_object()) return mismatch(v, "model.AnalyzeFilter");
  if (ErrorPtr err = read(member(v, "File"), File)) return err;
  if (ErrorPtr err = read(member(v, "Symbol"), Symbol)) return err;
  const json* start = member(v, "Start");
  const json* end = member(v, "End");
  if (start == nullptr && end == nullptr) return nullptr;
  ast::location::Range r;
  for (auto [raw, location] : {std::pair{start, &r.Start}, std::pair{end, &r.End}}) {
    if (raw == nullptr) continue;
    if (!raw->is_object()) return mismatch(*raw, "location.Location");
    if (ErrorPtr err = readInteger(member(*raw, "Line"), location->Line)) return err;
    if (ErrorPtr err = readInteger(member(*raw, "Column"), location->Column)) return err;
  }
  Range = r;
  return nullptr;
}

base::PrettyValue AnalyzeFilter::ToPretty() const {
  using base::PrettyValue;
  auto location = [](const ast::location::Location& l) {
    return PrettyValue::Record("location.Location", {{"Line", PrettyValue::Int(l.Line)}, {"Column", PrettyValue::Int(l.Column)}});
  };
  PrettyValue range = Range.has_value()
                          ? PrettyValue::Pointer(PrettyValue::Record(
                                "location.Range", {{"Start", location(Range->Start)}, {"End", location(Range->End)}}))
                          : PrettyValue::Nil();
  return PrettyValue::Record("model.AnalyzeFilter", {{"File", PrettyValue::String(File)},
                                                     {"Symbol", PrettyValue::String(Symbol)},
                                                     {"Range", range}});
}

Result<bool> EmptyOrAnyMatch(const AnalyzeFilters& filters, std::string_view filePath,
                             const std::optional<std::string>& symbolName) {
  if (filters.empty()) return true;
  for (const auto& f : filters) {
    auto m = f.MatchesFileAndSymbol(filePath, symbolName);
    if (!m.ok()) return Result<bool>(false, m.err);
    if (m.value) return true;
  }
  return false;
}

Result<std::vector<std::string>> MatchDirectory(AnalyzeFilters& filters, const std::string& directoryPath) {
  std::vector<std::string> all;
  for (auto& f : filters) {
    auto m = f.MatchDirectory(directoryPath);
    if (!m.ok()) return Result<std::vector<std::string>>(m.err);
    all.insert(all.end(), m.value.begin(), m.value.end());
    std::string original = f.File;
    // Joined as text, so that an absolute File stays below directoryPath.
    std::error_code ec;
    if (fs::is_directory(fs::path(directoryPath + "/" + slashed(f.File)), ec)) {
      f.File = f.File.empty() ? "**" : (fs::path(f.File) / "**").lexically_normal().string();
    }
    if (original == "*") f.File = "**";
  }
  return all;
}

}  // namespace quillmark::model
