// Running the Go front-end program quillmark-go: loading packages with or
// without types, formatting Go source, and splicing additions into a Go file.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "language/golang/ast/package.h"

namespace quillmark::language::golang::ast {

struct FileGroup {
  std::string import_path;
  std::vector<std::string> files;  // absolute paths, in load order
};

struct LoadRequest {
  std::string goroot;  // the Go installation; empty: the front end's built-in default
  std::string gopath;  // the workspace, in Go-path layout; must not be empty
  bool types = true;   // false: parse only (no type information, no imports resolved)
  std::vector<FileGroup> packages;
};

struct EditRequest {
  std::string source;                // the existing file's text
  std::vector<std::string> imports;  // import paths, added unless the file already imports the path
  // The name an added import is written with, by path (an
  // identifier; paths without an entry are imported under their own name).
  std::map<std::string, std::string> import_names;
  std::vector<std::string> decls;    // declarations appended at the end, each after an empty line
  // Statements inserted before the closing brace of the last function (no
  // receiver) of the given name, in order; one text may hold several lines.
  std::vector<std::pair<std::string, std::string>> stmts;
};

struct EditResult {
  std::string source;  // the formatted text after the additions
  // Its syntax tree, without type information: offsets of the package clause,
  // the import declarations, the functions with their braces and statements.
  SourceFile file;
};

// One tested function in a merge: the names of its test functions in the
// basic style (prefix, then the test's number) and in the table style.
struct MergeOwner {
  std::string basic;
  std::string table;
  std::string action;  // "replace", "keep" or "more"
};

struct MergeRequest {
  std::string existing;
  std::string fresh;
  std::vector<MergeOwner> owners;
  bool keep_unowned = false;
};

struct MergeAnswer {
  std::string source;
  int replaced = 0;
  int kept = 0;
  int dropped = 0;
};

class Frontend {
 public:
  // program: path of the quillmark-go executable.
  explicit Frontend(std::string program, std::chrono::milliseconds timeout = std::chrono::minutes(10))
      : program_(std::move(program)), timeout_(timeout) {}

  // Parses (and with request.types type-checks) every group as one package:
  // imports of a requested import path resolve to that group, others to the
  // Go root's and the workspace's "src" folders. Packages with errors are
  // returned with their errors; one package per group, in request order. Fails
  // when the program cannot run, ends with a failure, or its output is
  // malformed; an empty GOPATH is refused.
  [[nodiscard]] base::Result<std::vector<std::unique_ptr<Package>>> Load(const LoadRequest& request) const;

  // The standard Go formatting of source. A text the formatter cannot read
  // fails with the formatter's message ("3:1: expected ..."), as does a
  // failure to run the program.
  [[nodiscard]] base::Result<std::string> Format(const std::string& source) const;

  // Applies the additions to request.source and formats the result, keeping
  // the file's comments and blank lines. Fails with the parser's or
  // formatter's message, or "function NAME not found" for a statement target.
  [[nodiscard]] base::Result<EditResult> Edit(const EditRequest& request) const;

  // Merges the fresh rendering of a generated test file into the existing
  // one: the existing test functions of owners whose tests are replaced (and
  // of no owner, unless kept) go, the fresh ones of owners whose earlier tests
  // stay are not taken, and imports nothing uses any more are removed.
  [[nodiscard]] base::Result<MergeAnswer> Merge(const MergeRequest& request) const;

  [[nodiscard]] const std::string& program() const { return program_; }
  void set_program(std::string program) { program_ = std::move(program); }

 private:
  base::Result<std::string> Run(const char* mode, const std::string& request) const;

  std::string program_;
  std::chrono::milliseconds timeout_;
};

}  // namespace quillmark::language::golang::ast
