// Test-file targets, writing and naming.
#include "language/testfile.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "language/fileutil.h"
#include "log/log.h"
#include "model/ast/location/coverage.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"

namespace quillmark::language {

namespace errors = model::errors;
using model::ast::location::Range;

// Each test is compared with the first one, and the first mismatch ends the check. A null test or
// a test without a file counts as an empty ProjectFile, so a batch of only such tests passes with
// three empty texts, while one of them beside a test of "a.go" gives the one-file error.
UnitTestTargets CheckUnitTestTargets(const AnalyzeTests& ts) {
  if (ts.empty()) return {};
  auto fileOf = [](const std::shared_ptr<model::AnalyzeTest>& t) -> const model::ProjectFile* {
    return t != nullptr ? t->File.get() : nullptr;
  };
  static const model::ProjectFile kNoFile;
  const model::ProjectFile* first = fileOf(ts.front());
  if (first == nullptr) first = &kNoFile;
  for (const auto& t : ts) {
    const model::ProjectFile* f = fileOf(t);
    if (f == nullptr) f = &kNoFile;
    if (f->Path != first->Path) return {"", "", "", errors::ErrCanOnlyGenerateUnitTestsForOneFile};
    if (f->Package != first->Package) return {"", "", "", errors::ErrCanOnlyGenerateUnitTestsForOnePackage};
    if (f->Language != first->Language) return {"", "", "", errors::ErrCanOnlyGenerateUnitTestsForOneLanguage};
  }
  return {first->Path, first->Package, first->Language, nullptr};
}

base::Result<std::string> WriteUnitTest(const std::string& cachePath, const std::string& dataPath, Adapter& a,
                                        const AnalyzeTests& ts) {
  auto generated = a.GenerateUnitTest(cachePath, dataPath, ts);
  if (generated.err != nullptr) return generated.err;
  const model::UnitTestFile& file = generated.value;
  // The folder has to exist before WriteFile can create the file in it. Both failures carry
  // file.Path as data, so the message names the test file even when a folder was the trouble.
  if (auto err = fileutil::MkdirAll(fileutil::DirPath(file.Path), 0700)) {
    return ErrorPtr(errors::NewInternalError(err, base::MakeData(file.Path)));
  }
  log::Debugf("Unit test file %q with data: %s", file.Path, file.Data);
  if (auto err = fileutil::WriteFile(file.Path, file.Data, 0600)) {
    return ErrorPtr(errors::NewInternalError(err, base::MakeData(file.Path)));
  }
  return file.Path;
}

std::vector<Range>& CoverableLines(std::vector<Range>& lines,
                                   const std::vector<std::shared_ptr<model::Symbol>>& symbols) {
  std::vector<Range> ranges;
  for (const auto& s : symbols) {
    // A symbol without function or coverage structure has no source range.
    if (s == nullptr || s->Function == nullptr || s->CoverageStructure == nullptr) continue;
    if (s->Function->IsImplicit()) continue;
    ranges.push_back(s->CoverageStructure->Location);
  }
  model::ast::location::MergeRanges(ranges);

  const int64_t n = static_cast<int64_t>(lines.size());
  int64_t j = 0;
  for (const Range& r : ranges) {
    if (j >= n) break;
    // j counts from zero and Start.Line from one. For seven lines and a function on 3-5, this
    // clears indexes 0 and 1, j then jumps to 5, and the last loop clears indexes 5 and 6.
    for (; j < r.Start.Line - 1 && j < n; ++j) lines[static_cast<size_t>(j)] = Range{};
    // A range may end past the last line; j then exceeds n and both loops stop without touching
    // lines.
    j = std::max(j, r.End.Line);
  }
  for (; j < n; ++j) lines[static_cast<size_t>(j)] = Range{};
  return lines;
}

namespace {

std::vector<UChar32> codePoints(std::string_view s) {
  std::vector<UChar32> out;
  int32_t i = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const auto len = static_cast<int32_t>(s.size());
  while (i < len) {
    UChar32 c;
    U8_NEXT(p, i, len, c);
    out.push_back(c < 0 ? 0xFFFD : c);  // invalid bytes read as U+FFFD, as Go's []rune does
  }
  return out;
}

}  // namespace

std::string ConvertNameToCamel(std::string_view in, std::string_view separator) {
  // std::search finds an empty pattern at once and erasing it removes nothing, so the loop below
  // would never end.
  if (separator.empty()) return "";
  std::vector<UChar32> text = codePoints(in);
  const std::vector<UChar32> sep = codePoints(separator);
  for (;;) {
    auto it = std::search(text.begin(), text.end(), sep.begin(), sep.end());
    if (it == text.end()) break;
    const auto at = static_cast<size_t>(it - text.begin());
    text.erase(it, it + static_cast<std::ptrdiff_t>(sep.size()));
    // After the erase, at is the index of the character that followed the separator. "a//b"
    // becomes "a/b" with '/' unchanged by upper-casing, then "ab" with b raised, giving "aB".
    if (at != 0 && at < text.size()) text[at] = u_toupper(text[at]);
  }
  std::string out;
  for (UChar32 c : text) {
    uint8_t buf[U8_MAX_LENGTH];
    int32_t k = 0;
    UBool error = false;  // code points come from codePoints(), always valid
    U8_APPEND(buf, k, U8_MAX_LENGTH, c, error);
    (void)error;
    out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(k));
  }
  return out;
}

// The marker counts only as a whole line above the package clause; the scan stops there, so the
// same text further down is ignored. Text without a package line is searched to its end.
bool HasGeneratedMarker(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // Files with CRLF line ends keep the '\r' after the split at '\n', which would defeat the
    // exact comparison.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == GeneratedFileMarker) return true;
    if (line.starts_with("package ") || line.starts_with("package\t")) return false;
    at = end + 1;
  }
  return false;
}

std::string WithGeneratedMarker(const std::string& data) {
  if (HasGeneratedMarker(data)) return data;
  return std::string(GeneratedFileMarker) + "\n\n" + data;
}

}  // namespace quillmark::language
