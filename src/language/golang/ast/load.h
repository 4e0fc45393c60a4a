// Loading a Go workspace in Go-path layout: which files are loaded, how they
// form packages, the import path of every file, and the parse and type errors
// as problem records. Parsing and type checking are the front-end program's
// (one quillmark-go process per load); everything else happens here.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "language/fileutil.h"
#include "language/golang/ast/frontend.h"
#include "language/golang/ast/package.h"
#include "model/ast/scope.h"
#include "model/filter.h"

namespace quillmark::language::golang::ast {

// A bit set given to both load operations.
using ParserOptions = uint32_t;
inline constexpr ParserOptions ParserOptionNone = 0;
// Leaves out files whose path ends in "_test.go" (exact letter case).
inline constexpr ParserOptions ParserOptionIgnoreTestFiles = 2;

// The largest Go source file loaded; larger ones are skipped.
using fileutil::MaxSourceFileSize;

// Where imported packages are found: the standard library under GOROOT's
// "src" folder and workspace packages under GOPATH's "src" folder.
struct BuildContext {
  std::string GOROOT;  // empty: the front end's own default
  std::string GOPATH;
};

// The process's default context: GOROOT as the environment held it when the
// process started, no GOPATH.
[[nodiscard]] BuildContext DefaultBuildContext();

// One loaded package: what the front end reported for one file group.
struct PackageInfo {
  std::shared_ptr<const Package> Pkg;

  [[nodiscard]] const std::string& Path() const { return Pkg->path; }
  [[nodiscard]] const std::string& Name() const { return Pkg->name; }
  // Type information is present (absent after ParseFilesForFilters).
  [[nodiscard]] bool HasInfo() const { return Pkg->typed; }
  // The syntax trees, in the order of the file group.
  [[nodiscard]] const std::vector<SourceFile>& Files() const { return Pkg->syntax; }
  // Parse, type and read errors; a package with any is not translated.
  [[nodiscard]] const std::vector<LoadError>& Errors() const { return Pkg->errors; }
};

// A loaded workspace. Offsets in the trees are resolved through the file
// that holds them (SourceFile::Position); File finds it by name.
struct Program {
  std::map<std::string, PackageInfo> Packages;  // by import path

  // The parsed file of that name (as loaded: an absolute path), or null.
  [[nodiscard]] const SourceFile* File(const std::string& name) const;
};

// Import path to the file paths grouped into that package, in sorted order.
using FileGrouping = std::map<std::string, std::vector<std::string>>;

struct LoadResult {
  FileGrouping Grouping;
  std::shared_ptr<ast::Program> Program;  // null: nothing was loaded
  std::vector<base::ErrorPtr> Errors;
};

// Collects the Go files of the workspace paths (files or folders) and loads
// them with types, one package per import path. Syntax and type errors are
// problems in Errors and stay with their package, which is still loaded; a
// failure to collect the files, to name a root file's package or to run the
// front end is the only entry and gives no program. No Go file gives an empty
// result. An empty GOPATH is an internal error.
[[nodiscard]] LoadResult ParsePathsWithTypes(const Frontend& frontend, const BuildContext& context,
                                             const std::vector<std::string>& paths, ParserOptions options);

// Collects the Go files of the workspace that the filters select and parses
// them without types. Any failure, a syntax error included (as the parser's
// "file:line:column: message" text), is the only entry and gives no program.
[[nodiscard]] LoadResult ParseFilesForFilters(const Frontend& frontend, const std::string& workspace,
                                              const model::AnalyzeFilters& filters, ParserOptions options);

// The Go files (".go" in any letter case) under the paths, each once, sorted
// by bytes. With filters, a file is kept when EmptyOrAnyMatch selects its path
// relative to the searched path. Links to directories are never entered, so
// the walk stays inside the searched trees and ends on link cycles; a link to
// a file counts as that file. A missing path fails with an internal error over
// ErrNoSuchFileOrDirectory, an unreadable one with its failure, a failing
// filter with its failure (each with the path as data); an unreadable entry
// below a path is logged at debug level and skipped. As the go command does,
// folders named vendor or testdata and names beginning with "_" or "." are
// left out; so are files that are not regular (a FIFO, a device), larger than
// MaxSourceFileSize, or marked "//go:build ignore" (each with an info line).
[[nodiscard]] base::Result<std::vector<std::string>> filePathsForFilteredPaths(
    const std::vector<std::string>& paths, const model::AnalyzeFilters& filters);

// The import path of a folder (ending in "/") of the workspace: the workspace
// folder's name for the workspace itself, the part after the last "src"
// element when there is one, else the workspace folder's name joined to the
// relative path.
[[nodiscard]] std::string PackageOfPath(const std::string& workspace, const std::string& folder);

// The import path of a file's package: PackageOfPath of its folder, or for a
// file directly in the workspace its package name, replaced by the folder's
// name when that name's part after its last "-" is the package name (a root
// file of package lib in go-lib gives go-lib). Fails as PackageName.
[[nodiscard]] base::Result<std::string> PackageOfFile(const std::string& workspace, const std::string& file);

// The package name in the first line that begins with "package " (file
// absolute or relative to the workspace), without a trailing comment, spaces
// or carriage return. ErrNoPackageStatementFound when no line matches; an
// internal error when the file cannot be read.
[[nodiscard]] base::Result<std::string> PackageName(const std::string& workspace, const std::string& file);

// A reported load error as problem records: parse errors carry an error with
// the message, type errors the message itself, both with severity error,
// category "source code", the file and (when known) line and column. Other
// errors (an unreadable file) are plain errors.
[[nodiscard]] std::vector<base::ErrorPtr> convertGoErrorToProblems(const LoadError& error);

// Whether a load error is left out of the reported list.
[[nodiscard]] bool ignoreError(const base::ErrorPtr& err);

// The file's source in standard Go formatting. The text is read from the file
// the tree was parsed from; a file that changed since fails. A failure is an
// internal error: over the read failure with the file name, or over the
// formatting failure with the tree's dump.
[[nodiscard]] base::Result<std::string> Source(const Frontend& frontend, const SourceFile& file);

// A new model scope for a Go translation: the default type aliases on the
// bottom level, an empty level above it.
[[nodiscard]] model::ast::Scope NewScope();

// A readable, deterministic dump of a syntax node: its form, then one field
// per line with nested values indented, offsets as raw numbers, absent
// fields left out. Meant only for the data of internal errors.
[[nodiscard]] std::string ReadableAST(const Node& node);

}  // namespace quillmark::language::golang::ast
