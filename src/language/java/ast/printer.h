// The Java source printer: a compilation unit of the syntax tree as Java
// source text, for the stub sources of dependency libraries and the test
// classes that the Java test generation writes.
//
// It covers what those trees hold: classes, interfaces and enums, fields,
// methods and constructors with annotations, blocks, expression statements,
// returns, explicit constructor calls, if, for, for-each and try, and the
// expressions of generated code. Every other record refuses with the internal
// error ErrPrintingNotImplemented. The layout is fixed: one TAB per level,
// braces at the end of the opening line, modifiers and the type lists of
// extends, implements and throws sorted by byte value, imports sorted by
// their dotted name. No parentheses are added (a cast prints its own pair)
// and literals are printed as held, unescaped. Blank lines come from NewLine
// records, after the package line, after the imports and between an enum's
// constants and its members.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/result.h"
#include "language/java/ast/syntax.h"

namespace quillmark::language::java::ast {

inline const base::ErrorPtr ErrFormatterIndentationCannotBeNegative =
    base::NewError("indentation cannot be negative");
// The cause of the internal error of a record that the printer refuses.
inline const base::ErrorPtr ErrPrintingNotImplemented = base::NewError("not implemented");

// The state of one printing: the text so far, the indentation level and
// whether a line has just ended.
class Formatter {
 public:
  Formatter() = default;
  // Starts at the given level (the sorted type lists print each type with a
  // formatter of their own at the caller's level).
  explicit Formatter(int indentation) : indentation_(indentation) {}

  // Appends the record's text. A record that cannot be printed stops the
  // printing with its error; what was appended until then stays.
  [[nodiscard]] base::ErrorPtr Format(Node& node);

  [[nodiscard]] const std::string& Text() const { return builder_; }
  [[nodiscard]] int Indentation() const { return indentation_; }

  // The three writing steps. Write first indents when a line has just
  // ended; Writeln writes and ends the line; EndLine only ends it (an empty
  // line when nothing was written since the last end).
  void Write(std::string_view s);
  void Writeln(std::string_view s);
  void EndLine();
  // One level deeper, one level back; In and Out always come in pairs, so
  // going below level 0 is a broken invariant and raises
  // ErrFormatterIndentationCannotBeNegative.
  void In() { ++indentation_; }
  void Out();

 private:
  std::string builder_;
  int indentation_ = 0;
  std::string indentationSymbol_ = "\t";
  bool hasNewline_ = false;
};

// The unit's source text. Sorts the unit's import list in place, so a unit
// must not be printed by two threads at once. Fails with an internal error
// of ErrArgumentIsNil for no unit; a failure while printing gives no text
// and an internal error wrapping it and carrying the unit. The failures of
// records: ErrPrintingNotImplemented for the refused records (and for an
// explicit constructor call with type arguments or a qualifying
// expression), ErrUnsupportedASTNode for a try-with-resources, a plain
// error for a field declaration without variables, ErrArgumentIsNil for a
// required child that is absent.
[[nodiscard]] base::Result<std::string> Format(const std::shared_ptr<CompilationUnit>& unit);

// Writes headerComment and the unit's text into filePath, created or
// truncated, after making the missing folders. New folders take the bits of
// the nearest existing folder above the path masked to at most 0750, the
// file those bits masked to at most 0640. Logs "Writing file <path>" at
// debug level. Returns the printing's error unchanged, and the failures of
// making the folders and writing the file.
[[nodiscard]] base::ErrorPtr WriteToFile(const std::shared_ptr<CompilationUnit>& unit, const std::string& filePath,
                                         std::string_view headerComment);

}  // namespace quillmark::language::java::ast
