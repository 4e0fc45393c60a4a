/*
 * Scans the text once, without a Java parser, keeping a stack with one frame per open brace. What
 * follows the last brace or semicolon gathers in a header, with comments left out and literals
 * reduced to empty quotes. At an opening brace, that header and the frame on top decide the new
 * frame's kind. A method joins the result when its body opens and gets its last line when its
 * frame is popped.
 */
#include "java_methods.h"

#include <algorithm>
#include <cctype>

#include <re2/re2.h>

namespace quillmark::bench {

std::vector<Declared> DeclaredMethods(const std::string& text) {
  static const RE2 annotation(R"(@\w[\w.]*(?:\s*\([^()]*\))?)");
  static const RE2 typeHeader(R"(\b(?:class|interface|enum|record)\s+(\w+))");
  static const RE2 methodHeader(R"((\w+)\s*\()");
  struct Frame {
    enum { Type, Method, Other } kind = Other;
    std::string name;
    bool enumConstants = false;
    size_t index = 0;
  };
  std::vector<Frame> stack;
  std::vector<Declared> out;
  std::string header;
  int headerLine = 0;
  int line = 1;
  // Leaves i on the last character skipped, because the loop's own ++i steps past it, and adds the
  // newlines passed to line. Without a closing mark, the rest of the text is skipped.
  auto skipTo = [&](size_t& i, std::string_view end) {
    size_t found = text.find(end, i);
    size_t stop = found == std::string::npos ? text.size() : found + end.size();
    line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                        text.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
    i = stop - 1;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '/' && next == '/') {
      i = std::min(text.find('\n', i), text.size()) - 1;
      continue;
    }
    if (c == '/' && next == '*') {
      skipTo(i, "*/");
      header += ' ';
      continue;
    }
    if (c == '"' && text.compare(i, 3, R"(""")") == 0) {
      i += 3;
      skipTo(i, R"(""")");
      header += "\"\"";
      continue;
    }
    if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < text.size() && text[j] != c && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
      i = std::min(j, text.size() - 1);
      header += "\"\"";
      continue;
    }
    if (c == '{') {
      Frame frame;
      std::string h = header;
      // Annotations go first because the first word before a parenthesis is taken as the name:
      // @SuppressWarnings("") would otherwise hide cast.
      RE2::GlobalReplace(&h, annotation, " ");
      std::string name;
      const bool inTypeBody = !stack.empty() && stack.back().kind == Frame::Type && !stack.back().enumConstants;
      if ((stack.empty() || stack.back().kind == Frame::Type) && RE2::PartialMatch(h, typeHeader, &name)) {
        frame.kind = Frame::Type;
        frame.name = name;
        frame.enumConstants = RE2::PartialMatch(h, R"(\benum\s)");
      } else if (inTypeBody && h.find('=') == std::string::npos && RE2::PartialMatch(h, methodHeader, &name)) {
        std::string cls;
        for (const Frame& f : stack) {
          if (f.kind == Frame::Type) cls += (cls.empty() ? "" : ".") + f.name;
        }
        frame.kind = Frame::Method;
        frame.index = out.size();
        out.push_back({cls, name, headerLine, 0});
      }
      stack.push_back(frame);
    } else if (c == '}') {
      if (!stack.empty()) {
        if (stack.back().kind == Frame::Method) out[stack.back().index].last = line;
        stack.pop_back();
      }
    } else if (c == ';') {
      // Only the frame on top changes, so a semicolon inside the body of PLUS(1) does not end the
      // constants of Op.
      if (!stack.empty()) stack.back().enumConstants = false;
    } else {
      if (c == '\n') ++line;
      // The first visible character fixes the header's line, so a method starts at its annotation
      // when that stands on a line above.
      if (header.find_first_not_of(" \t\n\r") == std::string::npos &&
          std::isspace(static_cast<unsigned char>(c)) == 0) {
        headerLine = line;
      }
      header += c == '\n' ? ' ' : c;
      continue;
    }
    header.clear();
  }
  return out;
}

}  // namespace quillmark::bench
