// Running the Java parser program FrontendJava.jar: its standard output
// becomes syntax trees (reader.h), its standard error problems of the parsed
// files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/format.h"
#include "language/java/ast/syntax.h"

namespace quillmark::language::java::ast {

// The time limit of one run of the parser program over a whole tree.
inline constexpr base::Duration TimeoutJavaParser = std::chrono::minutes(20);

// The Java runtime's options for one run of the parser program: one
// collector thread and the quick compiler alone. A run is short and the
// machine is often busy with other work: this halves the time and the memory
// of a run over a large tree.
inline const std::vector<std::string> JavaParserRuntimeOptions = {"-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1"};
// The language level the parser program is run with.
inline constexpr std::string_view JavaParserLanguageLevel = "JAVA_14";

inline const base::ErrorPtr ErrNotExactlyOneFile = base::NewError("not exactly one parsed Java file");
inline const base::ErrorPtr ErrNotAJavaSourceFile = base::NewError("not a Java source code file");
inline const base::ErrorPtr ErrUnknownResultFromParser = base::NewError("unknown result from parser");
// The sources' charset is none the Java runtime knows: the problem the parse
// reports instead of any file's.
inline const base::ErrorPtr ErrUnknownCharset = base::NewError("unknown source encoding");

// Sets the path of the parser program's jar: FrontendJava.jar in the folder
// that QUILLMARK_JAVA_JAR_PATH names (made absolute against the working
// directory, also when it is set but empty), else in /usr/share/java. The
// installation calls it again after pointing QUILLMARK_JAVA_JAR_PATH into
// the installed assets; its error (a folder that cannot be made absolute)
// ends the program. Without a call the first parse makes it.
[[nodiscard]] base::ErrorPtr InitJARFilePaths();
// The path InitJARFilePaths set.
[[nodiscard]] std::string JARFilePath();

struct ParsePathResult {
  // The parsed files in output order, named relative to the parsed folder.
  std::vector<std::shared_ptr<File>> Files;
  // In the order of the lines that made them: model::AnalyzeProblem records
  // (parse and lexical errors with the file relative to the parsed folder and
  // their line and column; files left out because a folder on their way is
  // no Java identifier as warnings; the program's "IO Error:" and "Error:"
  // lines as errors and every other line it printed as warnings, both
  // wrapping ErrUnknownResultFromParser), and internal errors for positions
  // that are no numbers.
  std::vector<base::ErrorPtr> Problems;
  base::ErrorPtr Err;
};

// Parses every Java file below the folder dataPath with the parser program,
// reading the sources in charset (the program's default, UTF-8, when
// empty). A folder whose name is no ASCII Java identifier is parsed through a
// copy in a new temporary folder (regular files and folders only: symbolic
// links are not followed), which is removed afterwards. Fails with an
// internal error of ErrNoSuchFileOrDirectory for a missing folder (before
// any process starts), of ErrJavaBinaryNeededForParsing without java on
// PATH, of the runner's error (the time-out among them), or of the reader's
// error for output it cannot read; Files and Problems hold what was found
// until then. The program's exit status is not looked at.
[[nodiscard]] ParsePathResult JavaParserParsePath(const std::string& dataPath, const std::string& charset = "");

struct ParseFileResult {
  // Present when the program printed exactly one file.
  std::shared_ptr<CompilationUnit> Unit;
  std::vector<base::ErrorPtr> Problems;
  base::ErrorPtr Err;
};

// Parses the one Java file filePath (which must end in ".java", else
// ErrNotAJavaSourceFile) through a copy in a temporary folder. A file that
// does not parse gives its problems and no unit; problems that come with a
// unit are returned beside it. Fails with ErrNotExactlyOneFile when the
// program printed no file and no problem.
[[nodiscard]] ParseFileResult JavaParserParseFile(const std::string& filePath, const std::string& charset = "");

}  // namespace quillmark::language::java::ast
