// File globs with "**", symbol expressions (RE2, linear time) and the
// widening of filters over a workspace.
#include "model/filter.h"

#include <re2/re2.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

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

// One character class starting after '['; sets matched and returns the index
// after ']', or npos for an unclosed class.
size_t matchClass(std::string_view p, size_t i, char c, bool& matched) {
  bool negated = false;
  if (i < p.size() && p[i] == '^') {
    negated = true;
    ++i;
  }
  bool found = false;
  bool first = true;
  while (i < p.size() && (p[i] != ']' || first)) {
    first = false;
    char lo = p[i++];
    char hi = lo;
    if (i + 1 < p.size() && p[i] == '-' && p[i + 1] != ']') {
      hi = p[i + 1];
      i += 2;
    }
    if (lo <= c && c <= hi) found = true;
  }
  if (i >= p.size()) return std::string_view::npos;
  matched = found != negated;
  return i + 1;
}

// Whether the pattern's classes are all closed.
bool wellFormed(std::string_view p) {
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '[') continue;
    bool ignored = false;
    size_t next = matchClass(p, i + 1, '\0', ignored);
    if (next == std::string_view::npos) return false;
    i = next - 1;
  }
  return true;
}

// One segment against one path segment (no "/" in either).
bool matchSegment(std::string_view p, std::string_view s) {
  size_t pi = 0, si = 0;
  size_t starP = std::string_view::npos, starS = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starS = si;
      continue;
    }
    if (pi < p.size() && p[pi] == '?') {
      ++pi;
      ++si;
      continue;
    }
    if (pi < p.size() && p[pi] == '[') {
      bool matched = false;
      size_t next = matchClass(p, pi + 1, s[si], matched);
      if (next != std::string_view::npos && matched) {
        pi = next;
        ++si;
        continue;
      }
    } else if (pi < p.size() && p[pi] == s[si]) {
      ++pi;
      ++si;
      continue;
    }
    if (starP == std::string_view::npos) return false;
    pi = starP + 1;
    si = ++starS;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

bool matchSegments(const std::vector<std::string_view>& p, size_t pi, const std::vector<std::string_view>& s,
                   size_t si) {
  while (pi < p.size()) {
    if (p[pi] == "**") {
      for (size_t k = si; k <= s.size(); ++k) {
        if (matchSegments(p, pi + 1, s, k)) return true;
      }
      return false;
    }
    if (si >= s.size() || !matchSegment(p[pi], s[si])) return false;
    ++pi;
    ++si;
  }
  return si == s.size();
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
  if (!wellFormed(pattern)) return Result<bool>(false, ErrBadPattern);
  return matchSegments(splitSegments(pattern), 0, splitSegments(path), 0);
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
    if (!RE2::PartialMatch(simpleName(*symbolName), re)) return false;
  }
  return true;
}

Result<std::vector<std::string>> AnalyzeFilter::MatchDirectory(const std::string& directoryPath) const {
  std::string pattern = slashed(File);
  if (!wellFormed(pattern)) return Result<std::vector<std::string>>(ErrBadPattern);
  if (climbsOrDots(pattern)) return Result<std::vector<std::string>>(ErrBadPattern);
  std::vector<std::string> out;
  if (pattern == ".") {
    out.emplace_back(".");
    return out;
  }
  auto patternSegments = splitSegments(pattern);
  // A depth-first walk in byte order of the names, as the glob yields them.
  std::function<void(const fs::path&, const std::string&)> walk = [&](const fs::path& dir, const std::string& rel) {
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename().string() < b.path().filename().string(); });
    for (const auto& e : entries) {
      std::string child = rel.empty() ? e.path().filename().string() : rel + "/" + e.path().filename().string();
      if (matchSegments(patternSegments, 0, splitSegments(child), 0)) out.push_back(child);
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
