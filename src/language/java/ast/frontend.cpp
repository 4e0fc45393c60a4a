// Running FrontendJava.jar and reading back its two streams.
#include "language/java/ast/frontend.h"

#include <re2/re2.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/file.h"
#include "base/pretty.h"
#include "base/shutdown.h"
#include "base/strconv.h"
#include "bytesutil/bytesutil.h"
#include "executil/executil.h"
#include "executil/process.h"
#include "language/fileutil.h"
#include "language/java/ast/reader.h"
#include "log/log.h"
#include "model/analyze.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {
namespace {

namespace fs = std::filesystem;
using base::ErrorPtr;
using base::PrettyValue;
using model::errors::NewInternalError;

const RE2 reErrorFileParsing("^Error parsing (.+)$");
const RE2 reProblemLexing(R"(^Problem: Lexical error at line (\d+), column (\d+).\s*(.*)$)");
const RE2 reProblemParsing(R"(^Problem:(?: \(line (\d+),col (\d+)\))? (.+)$)");
const RE2 reSkipped(R"re(^Skipped (.+) \(folder "(.+)" is no Java identifier\)$)re");
const RE2 reSkippedFile(R"re(^Skipped (.+) \((not a regular file|larger than \d+ bytes)\)$)re");
const RE2 reUnknownCharset("^Error: Unknown charset `(.*)`$");
const RE2 reUnreadable(R"re(^Skipped (.+) \(cannot read it: (.+)\)$)re");
const RE2 isASCIIJavaIdentifier("^[a-zA-Z_$][a-zA-Z_$0-9]*$");

const char* const kTemporaryPrefix = "quillmark-javaparser";

std::mutex jarMutex;
std::optional<std::string> javaFrontendJARFilePath;  // guarded by jarMutex

base::DataPtr textData(std::string text) { return base::MakeData(PrettyValue::String(std::move(text))); }

base::DataPtr textsData(const std::vector<std::string>& texts) {
  std::vector<PrettyValue> elements;
  for (const std::string& text : texts) elements.push_back(PrettyValue::String(text));
  return base::MakeData(PrettyValue::List("[]string", std::move(elements)));
}

std::string_view trimSpace(std::string_view s) {
  const std::string_view blanks = " \t\n\v\f\r";
  size_t begin = s.find_first_not_of(blanks);
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(blanks) - begin + 1);
}

bool hasPrefix(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The last element of path, trailing separators ignored ("/" for the root).
std::string baseName(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || path.size() == 1) return std::string(path);
  return std::string(path.substr(slash + 1));
}

// A new folder in the system's temporary folder.
base::Result<std::string> makeTemporaryFolder() {
  std::error_code ec;
  fs::path parent = fs::temp_directory_path(ec);
  if (ec) return base::NewError("mkdirtemp: " + base::ErrorReason(ec));
  std::string pattern = (parent / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return base::PathError("mkdirtemp", pattern, std::error_code(errno, std::generic_category()));
  }
  return pattern;
}

ErrorPtr makeValidFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0750) != 0) {
    return base::PathError("mkdir", folder, std::error_code(errno, std::generic_category()));
  }
  return nullptr;
}

ErrorPtr removeTemporaryFolder(const std::string& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  return ec ? base::PathError("unlinkat", folder, ec) : nullptr;
}

model::AnalyzeProblemPtr newProblem(ErrorPtr err, std::string text, model::errors::ProblemSeverity severity,
                                    std::string file, std::optional<model::ast::location::Location> location) {
  auto problem = model::NewAnalyzeProblem(std::move(err), severity, location);
  problem->Text = std::move(text);
  problem->File = std::move(file);
  return problem;
}

// Copies the folders and the regular ".java" files below source into the
// existing folder destination: what the parser program reads. Symbolic links
// (to files or folders) and special files are left out, so nothing outside
// source enters the copy and no pipe is read; so are hidden folders, which
// the parser program does not enter, and the folder skip (the temporary
// folder, when it lies below source). A folder or file that cannot be read
// is left out with a warning problem that names it as the parser program
// names one (relative to source); the copy goes on. source ends with "/".
ErrorPtr copyTree(const std::string& source, const std::string& destination, const std::string& skip,
                  std::vector<ErrorPtr>& problems) {
  auto unreadable = [&](const fs::path& path, const std::error_code& ec) {
    problems.push_back(newProblem(nullptr, "not parsed: cannot read it: " + base::ErrorReason(ec),
                                  model::errors::ProblemSeverityWarning, path.string().substr(source.size()),
                                  std::nullopt));
  };
  std::vector<fs::path> folders{fs::path(source)};
  while (!folders.empty()) {
    const fs::path folder = std::move(folders.back());
    folders.pop_back();
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    std::sort(entries.begin(), entries.end());
    if (ec) {
      // The root itself must be readable: that is checked before the run.
      if (folder == fs::path(source)) return base::PathError("open", source, ec);
      unreadable(folder, ec);
      continue;
    }
    for (const fs::directory_entry& entry : entries) {
      const fs::file_status status = entry.symlink_status(ec);
      if (ec) {
        unreadable(entry.path(), ec);
        continue;
      }
      const std::string name = entry.path().filename().string();
      // The walk's paths are source followed by the names below it.
      const fs::path target = fs::path(destination) / entry.path().string().substr(source.size());
      if (fs::is_directory(status)) {
        if (name.starts_with('.') || fs::equivalent(entry.path(), skip, ec)) continue;
        if (::mkdir(target.c_str(), 0750) != 0) {
          return base::PathError("mkdir", target.string(), std::error_code(errno, std::generic_category()));
        }
        folders.push_back(entry.path());
      } else if (fs::is_regular_file(status) && name.ends_with(".java")) {
        fs::copy_file(entry.path(), target, ec);
        if (ec == std::errc::permission_denied) {
          unreadable(entry.path(), ec);
        } else if (ec) {
          return base::PathError("copy", entry.path().string() + " to " + target.string(), ec);
        }
      }
    }
  }
  return nullptr;
}

std::string stripPrefix(const std::string& path, const std::string& prefix) {
  return hasPrefix(path, prefix) ? path.substr(prefix.size()) : path;
}

// A problem line of the program: an error at the line and column (none
// when the line is empty), or an internal error for a position that is no
// number.
ErrorPtr parseProblem(const std::string& line, const std::string& column, const std::string& message,
                      const std::string& file) {
  std::optional<model::ast::location::Location> location;
  if (!line.empty()) {
    base::Result<int64_t> l = base::ParseInt(line, 10, 64);
    if (!l.ok()) return NewInternalError(l.err, textData(line));
    base::Result<int64_t> c = base::ParseInt(column, 10, 64);
    if (!c.ok()) return NewInternalError(c.err, textData(column));
    location = model::ast::location::Location{l.value, c.value};
  }
  return newProblem(nullptr, message, model::errors::ProblemSeverityError, file, location);
}

// A line the front end does not know, as a problem of the given severity.
ErrorPtr unknownLine(std::string_view line, model::errors::ProblemSeverity severity) {
  ErrorPtr err = base::WrapError(base::ErrorText(ErrUnknownResultFromParser) + ": " + std::string(line),
                                 ErrUnknownResultFromParser);
  return newProblem(std::move(err), "", severity, "", std::nullopt);
}

// The problems that the program's standard error reports, in line order.
std::vector<ErrorPtr> readDiagnostics(std::string_view stderrText, const std::string& parseDirectory) {
  std::vector<ErrorPtr> problems;
  std::string errorFile;
  std::string a, b, c;
  for (std::string_view raw : bytesutil::Split(stderrText, '\n')) {
    std::string_view line = trimSpace(raw);
    if (line.empty()) continue;
    if (hasPrefix(line, "Project root: ") || hasPrefix(line, "Source directory: ") || hasPrefix(line, "Analyzed ") ||
        hasPrefix(line, "No source directories found")) {
      continue;
    }
    if (RE2::FullMatch(line, reErrorFileParsing, &a)) {
      errorFile = stripPrefix(a, parseDirectory);
    } else if (RE2::FullMatch(line, reProblemLexing, &a, &b, &c) ||
               RE2::FullMatch(line, reProblemParsing, &a, &b, &c)) {
      problems.push_back(parseProblem(a, b, c, errorFile));
    } else if (RE2::FullMatch(line, reSkippedFile, &a, &b)) {
      // As the Go road does: a special or huge file is left out with a note.
      log::Infof("Skipping %s: %s", base::Quote(stripPrefix(a, parseDirectory)), b);
    } else if (RE2::FullMatch(line, reUnreadable, &a, &b)) {
      // Left out, so its classes get no tests: the user is told why.
      problems.push_back(newProblem(nullptr, "not parsed: cannot read it: " + b, model::errors::ProblemSeverityWarning,
                                    stripPrefix(a, parseDirectory), std::nullopt));
    } else if (RE2::FullMatch(line, reSkipped, &a, &b)) {
      problems.push_back(newProblem(nullptr, "not parsed: the folder \"" + b + "\" is no Java identifier",
                                    model::errors::ProblemSeverityWarning, stripPrefix(a, parseDirectory),
                                    std::nullopt));
    } else if (RE2::FullMatch(line, reUnknownCharset, &a)) {
      // The user's setting, not the program's fault: named as the user
      // wrote it.
      std::string text = "unknown source encoding " + base::Quote(a) + ": Java knows no charset of that name";
      ErrorPtr err = base::WrapError(text, ErrUnknownCharset);
      problems.push_back(
          newProblem(std::move(err), std::move(text), model::errors::ProblemSeverityError, "", std::nullopt));
      if (hasPrefix(raw, "Error:")) break;
    } else if (hasPrefix(line, "IO Error:") || hasPrefix(line, "Error:")) {
      problems.push_back(unknownLine(line, model::errors::ProblemSeverityError));
      // Unindented, it is the program's (or the Java launcher's) error exit:
      // what follows is the help text.
      if (hasPrefix(raw, "Error:")) break;
    } else {
      // Notices of the Java runtime and continuation lines.
      problems.push_back(unknownLine(line, model::errors::ProblemSeverityWarning));
    }
  }
  return problems;
}

// Joins a failed removal of the temporary folder into err.
ErrorPtr withRemoval(ErrorPtr err, ErrorPtr removal) {
  if (removal == nullptr) return err;
  if (err == nullptr) return removal;
  return model::errors::NewCompoundError(removal, nullptr, err);
}

// FrontendJava.jar in the folder QUILLMARK_JAVA_JAR_PATH names (the working
// directory when it is empty), else in /usr/share/java.
base::Result<std::string> jarPathFromEnvironment() {
  const char* value = std::getenv("QUILLMARK_JAVA_JAR_PATH");
  if (value == nullptr) return std::string("/usr/share/java/FrontendJava.jar");
  std::error_code ec;
  std::string folder = (*value == '\0' ? fs::current_path(ec) : fs::absolute(value, ec)).string();
  if (ec) return base::PathError("abs", value, ec);
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + "FrontendJava.jar";
}

// The "filename" of an output line that is JSON, or "".
std::string fileNameOfLine(std::string_view line) {
  nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return "";
  auto name = value.find("filename");
  return name != value.end() && name->is_string() ? name->get<std::string>() : "";
}

// The runtime's class-data archive of the parser program: made beside the
// jar by the first run that finds none (or one older than the jar) and a
// folder it may write, then mapped by every later run, which starts the
// program faster. The runtime takes an archive only for the jar path it was
// made with, so it lives where the jar is run from. Its log is switched off:
// an archive it cannot use (another runtime) is dropped without a word on
// standard output, which carries the trees.
struct ClassArchive {
  std::vector<std::string> options;
  std::string made;  // the file the run writes, renamed to path when it succeeds
  std::string path;
};

// Set while a run makes the archive, and for good when making it failed.
std::atomic<bool> makingClassArchive{false};

ClassArchive classArchiveFor(const std::string& jar) {
  ClassArchive archive;
  archive.path = jar + ".jsa";
  std::error_code error;
  auto jarTime = fs::last_write_time(jar, error);
  if (error) return archive;
  auto archiveTime = fs::last_write_time(archive.path, error);
  if (!error && fs::is_regular_file(archive.path, error) && archiveTime >= jarTime) {
    archive.options = {"-Xshare:auto", "-XX:SharedArchiveFile=" + archive.path, "-Xlog:disable"};
    return archive;
  }
  const std::string folder = fs::path(jar).parent_path().string();
  if (access(folder.c_str(), W_OK) != 0 || makingClassArchive.exchange(true)) return archive;
  archive.made = archive.path + ".tmp-" + std::to_string(getpid());
  archive.options = {"-XX:ArchiveClassesAtExit=" + archive.made, "-Xlog:disable"};
  return archive;
}

// Puts a newly made archive in place after a run that ended well; anything
// else is removed.
void finishClassArchive(const ClassArchive& archive, bool succeeded) {
  if (archive.made.empty()) return;
  std::error_code error;
  if (succeeded && fs::is_regular_file(archive.made, error)) {
    fs::rename(archive.made, archive.path, error);
    if (!error) {
      makingClassArchive = false;
      return;
    }
    log::Debugf("Cannot keep the parser's class archive %q: %s", archive.path, error.message());
  }
  fs::remove(archive.made, error);
}

ParsePathResult runParser(const std::string& parseDirectory, const std::string& charset) {
  ParsePathResult result;
  base::Result<std::string> java = executil::LookPath("java");
  if (!java.ok()) {
    // A missing tool is the user's to install, not a fault of this program.
    result.Err = base::WrapError(
        "cannot read Java files: the Java runtime \"java\" is not on PATH; install a JDK (on Debian: apt-get install "
        "default-jdk) or put its bin folder on PATH",
        model::errors::ErrJavaBinaryNeededForParsing);
    return result;
  }
  executil::Command command;
  command.Cmd = {java.value};
  command.Cmd.insert(command.Cmd.end(), JavaParserRuntimeOptions.begin(), JavaParserRuntimeOptions.end());
  const std::string jar = JARFilePath();
  const ClassArchive archive = classArchiveFor(jar);
  command.Cmd.insert(command.Cmd.end(), archive.options.begin(), archive.options.end());
  command.Cmd.insert(command.Cmd.end(), {"-jar", jar});
  if (!charset.empty()) command.Cmd.insert(command.Cmd.end(), {"-e", charset});
  command.Cmd.insert(command.Cmd.end(), {"-m", std::to_string(fileutil::MaxSourceFileSize)});
  // The newest level the parser knows: Java 8 code parses alike, and later
  // constructs (`var`, switch expressions) reach the translation, which
  // translates them or refuses the one method that uses them, instead of
  // a parse error that costs the whole file.
  command.Cmd.insert(command.Cmd.end(), {"-v", std::string(JavaParserLanguageLevel)});
  command.Cmd.insert(command.Cmd.end(), {"-p", parseDirectory});
  command.Capture = true;
  command.IgnoreExitError = true;
  command.Timeout = TimeoutJavaParser;
  // The runtime decodes file names by the locale; ours may be unset.
  command.Env = {{"LC_ALL", "C.UTF-8"}};
  auto run = executil::Run(command);
  finishClassArchive(archive, run.ok() && run.value.has_value() && run.value->ExitStatus == 0);
  // A stop killed the parser: its output is cut short.
  if (base::ShutdownRequested()) {
    result.Err = base::ErrStopped;
    return result;
  }
  if (run.value.has_value()) log::Debugf("Java frontend STDERR: %q", run.value->StdErr);
  if (!run.ok()) {
    result.Err = NewInternalError(run.err, textData(parseDirectory));
    return result;
  }
  const executil::ExecutionResult& output = *run.value;
  result.Problems = readDiagnostics(output.StdErr, parseDirectory);

  // One line per parsed file: a file the reader refuses (a tree nested too
  // deeply) is left out with a problem of its own; a line that is no JSON
  // of a file fails the parse.
  for (std::string_view line : bytesutil::Split(output.StdOut, '\n')) {
    if (trimSpace(line).empty()) continue;
    if (base::ShutdownRequested()) {
      result.Err = base::ErrStopped;
      result.Files.clear();
      return result;
    }
    auto files = FastJSONUnmarshal(line);
    if (files.ok()) {
      for (auto& file : files.value) {
        file->FileName = stripPrefix(file->FileName, parseDirectory);
        result.Files.push_back(std::move(file));
      }
      continue;
    }
    std::string name = fileNameOfLine(line);
    if (name.empty()) {
      log::Debugf("Cannot parse JSON: %s", line);
      result.Err = NewInternalError(files.err);
      result.Files.clear();
      return result;
    }
    result.Problems.push_back(newProblem(nullptr, "not parsed: " + files.err->Message(),
                                         model::errors::ProblemSeverityError, stripPrefix(name, parseDirectory),
                                         std::nullopt));
  }
  return result;
}

}  // namespace

ErrorPtr InitJARFilePaths() {
  base::Result<std::string> path = jarPathFromEnvironment();
  if (!path.ok()) return path.err;
  std::lock_guard<std::mutex> lock(jarMutex);
  javaFrontendJARFilePath = path.value;
  return nullptr;
}

std::string JARFilePath() {
  std::lock_guard<std::mutex> lock(jarMutex);
  if (!javaFrontendJARFilePath.has_value()) {
    // Set on first use when nobody called InitJARFilePaths; a folder that
    // cannot be made absolute stays as it is.
    base::Result<std::string> path = jarPathFromEnvironment();
    javaFrontendJARFilePath =
        path.ok() ? path.value : std::string(std::getenv("QUILLMARK_JAVA_JAR_PATH")) + "/FrontendJava.jar";
  }
  return *javaFrontendJARFilePath;
}

ParsePathResult JavaParserParsePath(const std::string& dataPath, const std::string& charset) {
  std::string parseDirectory = dataPath;
  if (parseDirectory.empty() || parseDirectory.back() != '/') parseDirectory += '/';

  ParsePathResult result;
  if (RE2::FullMatch(baseName(parseDirectory), isASCIIJavaIdentifier)) {
    std::error_code ec;
    if (!fs::is_directory(parseDirectory, ec)) {
      result.Err = NewInternalError(model::errors::ErrNoSuchFileOrDirectory, textData(parseDirectory));
      return result;
    }
    return runParser(parseDirectory, charset);
  }

  // The program parses nothing below a folder whose name is no Java
  // identifier: such a folder is parsed through a copy named "valid".
  base::Result<std::string> temporary = makeTemporaryFolder();
  if (!temporary.ok()) {
    result.Err = NewInternalError(temporary.err);
    return result;
  }
  std::string valid = temporary.value + "/valid";
  std::vector<ErrorPtr> skipped;
  if (ErrorPtr err = makeValidFolder(valid); err != nullptr) {
    result.Err = NewInternalError(err, textData(valid));
  } else if (ErrorPtr err = copyTree(parseDirectory, valid, temporary.value, skipped); err != nullptr) {
    result.Err = NewInternalError(err, textsData({parseDirectory, valid}));
  } else {
    result = runParser(valid + "/", charset);
    result.Problems.insert(result.Problems.begin(), skipped.begin(), skipped.end());
  }
  ErrorPtr removal = removeTemporaryFolder(temporary.value);
  if (removal != nullptr) removal = NewInternalError(removal, textData(temporary.value));
  result.Err = withRemoval(result.Err, removal);
  return result;
}

ParseFileResult JavaParserParseFile(const std::string& filePath, const std::string& charset) {
  ParseFileResult result;
  std::string name = baseName(filePath);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.substr(dot) != ".java" || (!filePath.empty() && filePath.back() == '/')) {
    result.Err = NewInternalError(ErrNotAJavaSourceFile, textData(filePath));
    return result;
  }
  base::Result<std::string> temporary = makeTemporaryFolder();
  if (!temporary.ok()) {
    result.Err = temporary.err;
    return result;
  }
  std::string valid = temporary.value + "/valid";
  std::string copy = valid + "/" + name;
  std::error_code ec;
  if (ErrorPtr err = makeValidFolder(valid); err != nullptr) {
    result.Err = err;
  } else if ((void)fs::status(filePath, ec); ec) {
    result.Err = model::errors::NewCompoundError(base::PathError("open", filePath, ec), textData(filePath), nullptr);
  } else if ((void)fs::copy_file(filePath, copy, ec); ec) {
    result.Err = model::errors::NewCompoundError(base::PathError("copy", filePath, ec), textData(copy), nullptr);
  } else {
    ParsePathResult parsed = JavaParserParsePath(valid, charset);
    result.Problems = std::move(parsed.Problems);
    result.Err = parsed.Err;
    if (result.Err == nullptr) {
      if (parsed.Files.size() == 1) {
        result.Unit = parsed.Files[0]->Content;
      } else if (result.Problems.empty()) {
        std::vector<std::string> names;
        for (const std::shared_ptr<File>& file : parsed.Files) names.push_back(file->FileName);
        result.Err = NewInternalError(ErrNotExactlyOneFile, textsData(names));
      }
    }
  }
  result.Err = withRemoval(result.Err, removeTemporaryFolder(temporary.value));
  return result;
}

}  // namespace quillmark::language::java::ast
