// Coverage structures and per-line coverable ranges.
#include "model/ast/location/coverage.h"

#include <algorithm>

#include "bytesutil/bytesutil.h"

namespace quillmark::model::ast::location {

namespace {

// The multi-byte UTF-8 encodings of the Unicode white-space characters
// (U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000); the single-byte ones are tab, newline, vertical tab, form feed,
// carriage return and space.
bool isMultiByteSpace(std::string_view s) {
  if (s.size() == 2) return s == "\xC2\x85" || s == "\xC2\xA0";
  if (s.size() != 3) return false;
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  if (b(0) == 0xE2 && b(1) == 0x80) return b(2) <= 0x8A || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF;
  return s == "\xE1\x9A\x80" || s == "\xE2\x81\x9F" || s == "\xE3\x80\x80";
}

bool isSingleByteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The byte length of the white-space character at the start of s, or 0.
size_t leadingSpace(std::string_view s) {
  if (s.empty()) return 0;
  if (isSingleByteSpace(s[0])) return 1;
  for (size_t n : {2, 3}) {
    if (s.size() >= n && isMultiByteSpace(s.substr(0, n))) return n;
  }
  return 0;
}

// The byte length of the white-space character at the end of s, or 0.
size_t trailingSpace(std::string_view s) {
  if (s.empty()) return 0;
  if (isSingleByteSpace(s.back())) return 1;
  for (size_t n : {2, 3}) {
    if (s.size() >= n && isMultiByteSpace(s.substr(s.size() - n))) return n;
  }
  return 0;
}

}  // namespace

base::ErrorPtr Statement::Verify() const {
  if (auto err = Location.Verify()) return err;
  if (!Statements) return nullptr;
  if (Statements->empty()) return ErrEmptyStatements;
  for (const auto& s : *Statements) {
    if (s == nullptr) return ErrEmptyStatement;
    if (auto err = s->Verify()) return err;
  }
  return nullptr;
}

base::ErrorPtr Function::Verify() const {
  if (auto err = Location.Verify()) return err;
  return Block != nullptr ? Block->Verify() : nullptr;
}

std::vector<Range> Ranges(std::string_view data) {
  std::vector<Range> ranges;
  int64_t n = 0;
  for (auto line : bytesutil::Split(data, '\n')) {
    ++n;
    for (size_t k = trailingSpace(line); k > 0; k = trailingSpace(line)) line.remove_suffix(k);
    if (line.empty()) {
      ranges.emplace_back();
      continue;
    }
    size_t start = 0;
    for (size_t k = leadingSpace(line); k > 0; k = leadingSpace(line.substr(start))) start += k;
    ranges.push_back({{n, static_cast<int64_t>(start) + 1}, {n, static_cast<int64_t>(line.size())}});
  }
  return ranges;
}

void MergeRanges(std::vector<Range>& rs) {
  if (rs.empty()) return;
  std::sort(rs.begin(), rs.end(), RangeByOrder());
  size_t current = 0;
  for (size_t i = 1; i < rs.size(); ++i) {
    if (rs[current].Overlap(rs[i])) {
      rs[current].Merge(rs[i]);
    } else {
      rs[++current] = rs[i];
    }
  }
  rs.resize(current + 1);
}

void UnsetUncoverableLines(std::vector<Range>& lines, std::vector<Range> coverableLines) {
  MergeRanges(coverableLines);
  size_t next = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    auto line = static_cast<int64_t>(i) + 1;
    while (next < coverableLines.size() && coverableLines[next].End.Line < line) ++next;
    if (next == coverableLines.size() || line < coverableLines[next].Start.Line) lines[i] = Range{};
  }
}

}  // namespace quillmark::model::ast::location
