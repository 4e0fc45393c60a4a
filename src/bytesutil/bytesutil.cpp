// Small operations on byte texts.
#include "bytesutil/bytesutil.h"

namespace quillmark::bytesutil {

std::vector<uint64_t> LineLengths(std::string_view data) {
  std::vector<uint64_t> lengths{0};
  for (size_t i = data.find('\n'); i != std::string_view::npos; i = data.find('\n')) {
    // The view is shortened after each line, so i is the length of the current line. In "ab\r\nc"
    // the newline is at 3 and the length is 2. The test of i guards an empty line.
    lengths.push_back(i > 0 && data[i - 1] == '\r' ? i - 1 : i);
    data.remove_prefix(i + 1);
  }
  lengths.push_back(data.size());
  return lengths;
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> pieces;
  for (;;) {
    size_t i = s.find(sep);
    // Without a further separator, substr takes the whole rest, which becomes the last piece.
    pieces.push_back(s.substr(0, i));
    if (i == std::string_view::npos) return pieces;
    s.remove_prefix(i + 1);
  }
}

std::string TrimIndentations(std::string_view s) {
  if (s.empty()) return std::string();
  if (s[0] != '\n') base::Raise(errTrimIndentationsConventionFatal);
  size_t i = 1;
  while (i < s.size() && s[i] == '\n') ++i;
  size_t n = 0;
  while (i + n < s.size() && s[i + n] == '\t') ++n;
  if (n == 0) return std::string(s.substr(1));

  // The closing newline and its n - 1 tabs are the last n bytes: with n = 2, "\n\t".
  size_t closing = s.size() - n;
  if (s[closing] != '\n' || s.find_first_not_of('\t', closing + 1) != std::string_view::npos) {
    base::Raise(errTrimIndentationsConventionFatal);
  }
  std::string out;
  out.reserve(s.size());
  // Leaves out the first newline and the closing one; the loop gives every line its own newline
  // back.
  for (auto line : Split(s.substr(1, closing - 1), '\n')) {
    if (!line.empty()) {
      if (line.size() < n) base::Raise(errTrimIndentationsConventionFatal);
      out += line.substr(n);
    }
    out += '\n';
  }
  return out;
}

std::string StringTrimIndentations(std::string_view s) { return TrimIndentations(s); }

std::string PrefixContinuationLinesWith(std::string_view paragraph, std::string_view prefix) {
  std::string out;
  out.reserve(paragraph.size());
  for (char c : paragraph) {
    out += c;
    if (c == '\n') out += prefix;
  }
  // The loop also put a prefix after a final newline; it is cut off here.
  if (!paragraph.empty() && paragraph.back() == '\n' && out.ends_with(prefix)) out.resize(out.size() - prefix.size());
  return out;
}

}  // namespace quillmark::bytesutil
