// Source positions: comparison, printing, file sets and compact packing.
#include "model/ast/location/location.h"

namespace quillmark::model::ast::location {

namespace {

// Compares instead of subtracting, since the difference of two distant int64 values could
// overflow.
int compareInts(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

int Location::Compare(const Location& other) const {
  if (int c = compareInts(Line, other.Line); c != 0) return c;
  return compareInts(Column, other.Column);
}

int Location::Compare(const Location* a, const Location* b) {
  // The null tests become 0 or 1, so null against non-null gives -1 and two nulls give 0. Past
  // this line both pointers can be dereferenced.
  if (a == nullptr || b == nullptr) return compareInts(a != nullptr, b != nullptr);
  return a->Compare(*b);
}

base::ErrorPtr Location::Verify() const {
  // Only 0 counts as unset; a negative line or column passes.
  if (Line == 0 || Column == 0) return ErrEmptyLineOrColumn;
  return nullptr;
}

std::string Location::String() const { return std::to_string(Line) + ":" + std::to_string(Column); }

int Range::Compare(const Range& other) const {
  if (int c = Start.Compare(other.Start); c != 0) return c;
  return End.Compare(other.End);
}

int Range::Compare(const Range* a, const Range* b) {
  if (a == nullptr || b == nullptr) return compareInts(a != nullptr, b != nullptr);
  return a->Compare(*b);
}

// Columns matter only on the boundary lines: 1:1-2:5 contains 1:900 but not 2:6.
bool Range::Inside(const Location& l) const { return Start.Compare(l) <= 0 && l.Compare(End) <= 0; }

void Range::Merge(const Range& m) {
  // Each end moves on its own, so merging disjoint ranges also covers the gap between them.
  // MergeRanges therefore tests Overlap first.
  if (m.Start.Compare(Start) < 0) Start = m.Start;
  if (m.End.Compare(End) > 0) End = m.End;
}

bool Range::Overlap(const Range& other) const {
  // Both comparisons include equality because End belongs to the range. The test relies on Start
  // not being after End in either range.
  return Start.Compare(other.End) <= 0 && End.Compare(other.Start) >= 0;
}

base::ErrorPtr Range::Verify() const {
  if (auto err = Start.Verify()) return err;
  return End.Verify();
}

std::string Range::String() const { return Start.String() + "-" + End.String(); }

std::string FileLocation::String() const {
  // Without a line the column is dropped too, even when it is set.
  if (Line == 0) return File;
  if (Column == 0) return File + ":" + std::to_string(Line);
  return File + ":" + std::to_string(Line) + ":" + std::to_string(Column);
}

std::string FileRange::String() const { return Start.String() + "-" + End.String(); }

int64_t FileSet::Add(const std::string& filePath) {
  if (!Set) Set.emplace();
  // A known path returns its old number before Files is touched, so duplicates use up no number.
  if (auto it = Set->find(filePath); it != Set->end()) return it->second;
  if (!Files) Files.emplace();
  Files->push_back(filePath);
  // Taken after the push, so the first path gets 1 and 0 stays free for no file; FilePath
  // subtracts the 1 again.
  auto n = static_cast<int64_t>(Files->size());
  (*Set)[filePath] = n;
  return n;
}

std::string FileSet::FilePath(int64_t n) const {
  // The bounds are checked while n is still signed; n = 0 would otherwise turn into a huge index.
  if (!Files || n < 1 || n > static_cast<int64_t>(Files->size())) return "";
  return (*Files)[static_cast<size_t>(n - 1)];
}

Location CompactFileLocation::Location() const { return {Line(), Column()}; }

FileLocation CompactFileLocation::FileLocation(const FileSet* fs) const {
  return {fs != nullptr ? fs->FilePath(File()) : std::string(), Line(), Column()};
}

std::string CompactFileLocation::String() const {
  return "<file index " + std::to_string(File()) + ">:" + std::to_string(Line()) + ":" + std::to_string(Column());
}

CompactFileLocation NewCompactFileLocationWithoutFile(const FileSet* /*fs*/, const FileLocation& fl) {
  constexpr int64_t lineLimit = int64_t{1} << EncodingBitsLine;
  constexpr int64_t columnLimit = int64_t{1} << EncodingBitsColumn;
  // A line of 2^24 would spill into the file number's bits, so the limits are enforced before any
  // shifting.
  if (fl.Line >= lineLimit) base::Raise("too many lines");
  // The bias is added before the test, which makes 16777214 the largest column that fits.
  if (fl.Column + EncodingColumnBias >= columnLimit) base::Raise("too many columns");
  // Parser positions start at 1; a negative line or column would corrupt the
  // neighbouring fields, so it is a broken invariant as well.
  if (fl.Line < 0 || fl.Column + EncodingColumnBias < 0) base::Raise("negative line or column");
  return CompactFileLocation((static_cast<uint64_t>(fl.Line) << EncodingBitsColumn) |
                             static_cast<uint64_t>(fl.Column + EncodingColumnBias));
}

Range CompactFileRange::Range() const { return {Start.Location(), End.Location()}; }

FileRange CompactFileRange::FileRange(const FileSet* fs) const {
  // Each end looks up its own file number, so the two ends can name different files.
  return {Start.FileLocation(fs), End.FileLocation(fs)};
}

std::string CompactFileRange::String() const { return Start.String() + "-" + End.String(); }

}  // namespace quillmark::model::ast::location
