// The root command record, its options and its commands.
#include "cmd/quillmark-local/cmd/root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include <re2/re2.h>

#include "base/file.h"
#include "base/format.h"
#include "base/pretty.h"
#include "base/shutdown.h"
#include "cmd/filter.h"
#include "cmd/quillmark-local/cmd/install.h"
#include "cmd/quillmark-local/cmd/language_server.h"
#include "cmd/quillmark-local/cmd/memory_watch.h"
#include "cmd/quillmark-local/cmd/summary.h"
#include "cmd/quillmark-local/cmd/update.h"
#include "cmd/quillmark-local/format/format.h"
#include "cmd/quillmark-local/generate/generate.h"
#include "cmd/version.h"
#include "executil/executil.h"
#include "language/fileutil.h"
#include "log/log.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/filter.h"
#include "solver/z3.h"

#ifndef QUILLMARK_FEEDBACK_ADDRESS
#define QUILLMARK_FEEDBACK_ADDRESS ""
#endif
#ifndef QUILLMARK_INSTALLER_ADDRESS
#define QUILLMARK_INSTALLER_ADDRESS ""
#endif

namespace quillmark::cmd::quillmark_local::cmd {

using op::Field;

namespace {

// Must equal the command name in the tag of the UnitTests field, because findCommand searches for
// it by that name.
constexpr std::string_view kDefaultCommand = "unit-tests";

// Compares the full names of the root's direct commands and ignores aliases, so "ut" finds
// nothing. The parser keeps ownership of the result, which is null when no name fits.
op::Command* findCommand(op::Parser& parser, std::string_view name) {
  for (const auto& command : parser.Root().Commands()) {
    if (command->Name == name) return command.get();
  }
  return nullptr;
}

void writeDefaultHelp(op::Parser& parser, op::Command* defaultCommand) {
  parser.WriteHelpWithDefaultCommand(&std::cout, defaultCommand);
  std::cout << "\n" << std::flush;
}

// The record of the chosen command as the commands that take the root record.
commandSetOptions* asSetOptions(const op::Commander& command) {
  // The record's type is not known here, so each candidate is tried in turn. Help and update are
  // not among them and give null, which Command::Init takes to mean that there is nobody to hand
  // the root record to.
  if (auto* c = command.As<commandVersion>()) return c;
  if (auto* c = command.As<commandLanguageServer>()) return c;
  if (auto* c = command.As<commandUnitTests>()) return c;
  if (auto* c = command.As<commandUnitTestSkeletons>()) return c;
  return nullptr;
}

// Whether a path names a source file of either language by its extension.
bool isSourceFileName(const std::string& path) {
  // Only the last part of the path counts, so "x.go/run.log" is not a source file. The comparison
  // is case-sensitive.
  const std::string name = std::filesystem::path(path).filename().string();
  return name.ends_with(".go") || name.ends_with(".java");
}

// Reads the root record without a null check, so setOptions must have run first, which
// Command::Init sees to. The workspace path is expected to be the resolved one that
// commandGenericTestGeneration::Init stores.
generate::Generator makeGenerator(const commandGenericTestGeneration& generic) {
  generate::Generator generator;
  generator.CachePath = generic.options->Opts.CachePath;
  generator.WorkspacePath = generic.Workspace.WorkspacePath;
  generator.TimeoutInSeconds = generic.Generation.TimeoutInSeconds;
  generator.FeatureFlags = generic.options->FeatureFlags;
  return generator;
}

}  // namespace

// ---- options and directories ----

const op::FieldList& Options::Fields() {
  // The list is built on the first call and then shared. It holds pointers to members, not to one
  // object's fields, so a single list serves every instance.
  static const op::FieldList fields = {
      Field("GeneralOptions", "", &Options::General),
      Field("CachePath",
            R"(long:"cache-path" env:"QUILLMARK_CACHE_PATH" description:"The path to the cache directory. If not set, a temporary \"cache\" directory is created.")",
            &Options::CachePath),
      Field("LogPath", R"(long:"log-path" env:"QUILLMARK_LOG_PATH" description:"Optionally write logs to this file path.")",
            &Options::LogPath),
      Field("QuillmarkSharePath",
            R"(long:"share-path" env:"QUILLMARK_SHARE_PATH" description:"Optional path to the share directory of the Quillmark binary to store assets, caches and configurations.")",
            &Options::QuillmarkSharePath),
  };
  return fields;
}

base::Result<std::string> UserConfigDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored rather than refused, and the lookup goes on with HOME.
  // With HOME set to /home/u the result is /home/u/.config.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return base::NewError("neither $XDG_CONFIG_HOME nor $HOME are defined");
  return std::string(home) + "/.config";
}

// Returns an absolute path to an existing directory. Failures come back wrapped as internal
// errors, and Options::ParseArgs unwraps them to show the user the plain cause.
base::Result<std::string> ValidateSharedPath(const std::string& path) {
  std::string sharePath = path;
  if (!sharePath.empty()) {
    // Made absolute once: the run changes no directory, but the children it
    // starts in other folders must find it.
    base::Result<std::string> absolute = language::fileutil::AbsPath(sharePath);
    if (!absolute.ok()) return base::ErrorPtr(model::errors::NewInternalError(absolute.err));
    sharePath = absolute.value;
  }
  // Without a given path the share directory is the "quillmark" folder of the user's configuration
  // directory.
  if (sharePath.empty()) {
    base::Result<std::string> config = UserConfigDir();
    if (!config.ok()) return base::ErrorPtr(model::errors::NewInternalError(config.err));
    sharePath = language::fileutil::JoinPath(config.value, "quillmark");
  }
  if (base::ErrorPtr err = language::fileutil::MkdirAll(sharePath, 0700)) {
    return base::ErrorPtr(model::errors::NewInternalError(err));
  }
  return sharePath;
}

namespace {

// Where an option's value came from, for messages: the option when the
// arguments give it, else its environment variable.
std::string optionSource(const std::vector<std::string>& args, const std::string& option, const char* variable) {
  // Looks at the raw arguments because the parsed field no longer tells where its value came from.
  // An option given on the command line is named even when the variable is set as well.
  for (const std::string& arg : args) {
    // Covers both "--log-path x" and "--log-path=x". The equals sign is part of the prefix, so a
    // longer option such as "--log-path-extra" does not match.
    if (arg == "--" + option || arg.starts_with("--" + option + "=")) return "--" + option;
  }
  if (std::getenv(variable) != nullptr) return base::Format("the environment variable %s", variable);
  // Neither source was found, so the option is named as the place where the user can set the
  // value.
  return "--" + option;
}

// A cache directory given by the user: made absolute and created when
// missing; it must be a folder we may write to.
base::Result<std::string> usableCachePath(const std::string& path) {
  base::Result<std::string> absolute = language::fileutil::AbsPath(path);
  if (!absolute.ok()) return absolute.err;
  if (base::ErrorPtr err = language::fileutil::MkdirAll(absolute.value, 0700)) return err;
  struct stat st {};
  // Asks for the type explicitly, so that a path which is no folder gets a message of its own
  // before the permissions are looked at.
  if (::stat(absolute.value.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return base::NewError(base::Format("%s is not a directory", absolute.value));
  }
  // Creating a file in a folder needs the right to search it as well as the right to write to it,
  // so both are asked for.
  if (::access(absolute.value.c_str(), W_OK | X_OK) != 0) return base::PathError("access", absolute.value, errno);
  return absolute.value;
}

}  // namespace

// Settles both directories before a command runs: afterwards the share path and the cache path
// name existing folders. The share directory comes first, so its failure leaves no temporary cache
// folder behind.
base::ErrorPtr Options::ParseArgs(op::Parser&, const std::vector<std::string>& args) {
  // Remembered for Command::Init, which opens the log file but does not get the arguments.
  logPathSource = optionSource(args, "log-path", "QUILLMARK_LOG_PATH");
  // The field is overwritten below, with an empty string on failure, while the messages need the
  // path as the user gave it.
  const std::string givenSharePath = QuillmarkSharePath;
  base::Result<std::string> share = ValidateSharedPath(QuillmarkSharePath);
  QuillmarkSharePath = share.ok() ? share.value : std::string();
  if (!share.ok()) {
    // A share directory that cannot be made is the user's environment to
    // mend: the message gives the cause, not an internal error.
    std::string cause = share.err->Message();
    // The internal error's own text is replaced by that of the error it wraps. Any other kind of
    // error keeps its message.
    if (auto internal = std::dynamic_pointer_cast<const model::errors::InternalError>(share.err)) {
      if (internal->Err() != nullptr) cause = internal->Err()->Message();
    }
    // Without a given path the default location failed, so no option or variable can be named as
    // the source.
    if (givenSharePath.empty()) return base::NewError("cannot create the share directory: " + cause);
    return base::NewError(base::Format("cannot use the share path %q given by %s: %s", givenSharePath,
                                       optionSource(args, "share-path", "QUILLMARK_SHARE_PATH"), cause));
  }

  if (CachePath.empty()) {
    std::error_code ec;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    if (ec) temporary = "/tmp";
    // mkdtemp replaces the six X characters in place, so the string ends up holding the real
    // folder name, such as /tmp/quillmark-cacheAb12Cd. That is why a writable buffer is passed.
    std::string pattern = (temporary / "quillmark-cache").string() + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      return base::NewError(
          base::Format("cannot create cache path: %s", base::PathError("mkdtemp", pattern, errno)->Message()));
    }
    CachePath = pattern;
    // Tells Close to delete the folder. The flag stays false for a path the user gave, so a user's
    // cache is not removed at the end of the run.
    cachePathCreated = true;
  } else {
    base::Result<std::string> usable = usableCachePath(CachePath);
    if (!usable.ok()) {
      return base::NewError(base::Format("cannot use the cache path %q given by %s: %s", CachePath,
                                         optionSource(args, "cache-path", "QUILLMARK_CACHE_PATH"),
                                         usable.err->Message()));
    }
    CachePath = usable.value;
  }
  return nullptr;
}

// ---- help, version, update, language server ----

namespace {

// Why a filter argument is refused, in the user's terms: a refusal of the
// input is no internal error of this program.
std::string refusalText(const std::string& filter, const base::ErrorPtr& err, bool hide) {
  // A refusal the framework can word for the user is taken as it is. Other errors go through the
  // general formatter, which hide tells to leave out internal details.
  if (std::optional<std::string> refusal = framework::FilterRefusal(filter, err)) return *refusal;
  return format::Error(nullptr, err, hide);
}

// The filters of a test command. A filter that cannot be parsed is named in
// the message, whose internal details (a stack trace) show only with --debug.
base::Result<model::AnalyzeFilters> parseFilters(const commandGenericTestGeneration& generic) {
  base::Result<model::AnalyzeFilters> filters = framework::ParseFilterArguments(generic.Positional.Filters);
  // The arguments are parsed together first, and this is the usual way out. The loop below runs
  // only after a failure, to find the argument to blame.
  if (filters.ok()) return filters;
  // Details are hidden when the root record is missing, or when the feature flag asks for it and
  // --debug was not given.
  const bool hide = generic.options == nullptr || (generic.options->FeatureFlags.HideInternalDebugInformation &&
                                                   !generic.options->Opts.General.Debug);
  for (const std::string& filter : generic.Positional.Filters) {
    // Parsed alone, a bad filter fails by itself, so the message can quote the first one that
    // does.
    base::Result<model::AnalyzeFilters> one = framework::ParseFilterArguments({filter});
    if (!one.ok()) {
      return base::NewError(base::Format("cannot parse filter %q: %s", filter, refusalText(filter, one.err, hide)));
    }
  }
  // Reached when each argument parses alone but the whole list does not, so no single filter can
  // be named.
  return base::NewError(base::Format("cannot parse filters: %s", format::Error(nullptr, filters.err, hide)));
}

// Every filter must name something of the workspace: a run that analyses
// nothing because a filter names a missing file (or an absolute path, while
// patterns are relative to the workspace) is an error, not a success.
base::ErrorPtr checkFilters(const model::AnalyzeFilters& filters, const std::string& workspace,
                            const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < filters.size(); ++i) {
    const model::AnalyzeFilter& filter = filters[i];
    // A filter without a file pattern has no path that could be missing.
    if (filter.File.empty()) continue;
    // Filters and arguments are paired by position, which holds only if blank arguments were
    // dropped first, as filterArguments does. Should the list be shorter, the parsed file pattern
    // is shown instead.
    const std::string shown = i < arguments.size() ? arguments[i] : filter.File;
    if (filter.File.front() == '/') {
      return base::NewError(
          base::Format("the filter %q names an absolute path: file patterns are relative to the "
                       "workspace %s",
                       shown, workspace));
    }
    // Looks the pattern up on disk below the workspace, which must already be resolved. An error
    // of the lookup itself is not reported here; only a lookup that succeeds and finds nothing
    // refuses the filter.
    base::Result<std::vector<std::string>> matches = filter.MatchDirectory(workspace);
    if (matches.ok() && matches.value.empty()) {
      return base::NewError(base::Format("the filter %q matches no file of the workspace %s", shown, workspace));
    }
  }
  return nullptr;
}

// The filter arguments that are not blank, in the order of the filters.
std::vector<std::string> filterArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> out;
  for (const std::string& argument : arguments) {
    // Dropping blanks keeps the positions in step: from "a.go", " " and "b.go" the second entry
    // left is "b.go", so checkFilters quotes that one for the second filter.
    if (argument.find_first_not_of(" \t\n\r\v\f") != std::string::npos) out.push_back(argument);
  }
  return out;
}

}  // namespace

const op::FieldList& commandHelp::Fields() {
  static const op::FieldList fields = {};
  return fields;
}

// Execute gets no parser of its own, so the pointer is kept here. It is borrowed and must stay
// valid until Execute has run.
base::ErrorPtr commandHelp::ParseArgs(op::Parser& p, const std::vector<std::string>&) {
  parser = &p;
  return nullptr;
}

base::ErrorPtr commandHelp::Execute(const std::vector<std::string>&) {
  if (parser == nullptr) return nullptr;
  // Cleared before the help is written, so that "help" does not stay the active command while the
  // default command is described.
  parser->Root().Active = nullptr;
  if (op::Command* unitTests = findCommand(*parser, kDefaultCommand)) writeDefaultHelp(*parser, unitTests);
  return nullptr;
}

const op::FieldList& commandVersion::Fields() {
  static const op::FieldList fields = {};
  return fields;
}

base::ErrorPtr commandVersion::ParseArgs(op::Parser& p, const std::vector<std::string>&) {
  parser = &p;
  return nullptr;
}

// Runs the handling of the --version option instead of repeating it: the flag is set by hand and
// the general options are parsed again.
base::ErrorPtr commandVersion::Execute(const std::vector<std::string>& args) {
  if (options == nullptr || parser == nullptr) return nullptr;
  framework::GeneralOptions& general = options->Opts.General;
  // The flag stays set after this call, so Command::Close prints the system information for this
  // command too.
  general.Version = true;
  // Other general flags are cleared so that only the version is acted on, whatever else the user
  // gave.
  general.Debug = general.Quiet = general.Verbose = general.VersionRevision = false;
  base::ErrorPtr err = general.ParseArgs(*parser, args);
  // ErrVersion is how the general options report that the version was asked for. Here that is the
  // wanted outcome, so it becomes success and other errors are passed on.
  if (err == nullptr || model::errors::ContainsError(err, framework::ErrVersion)) return nullptr;
  return err;
}

const op::FieldList& commandUpdate::Fields() {
  static const op::FieldList fields = {};
  return fields;
}

// Downloads nothing and returns an error on each call, so the command ends as a failure with a
// hint for the user.
base::ErrorPtr commandUpdate::Execute(const std::vector<std::string>&) {
  return base::NewError(
      std::string("update mechanism is not implemented for this operating system. Please update by installing the "
                  "latest version from ") +
      QUILLMARK_INSTALLER_ADDRESS);
}

const op::FieldList& commandLanguageServer::Fields() {
  static const op::FieldList fields = {
      Field("TestGenerationDisableOnSave",
            R"(long:"test-generation-disable-on-save" env:"QUILLMARK_TEST_GENERATION_DISABLE_ON_SAVE" description:"Disable the generation of unit tests upon saving a file.")",
            &commandLanguageServer::TestGenerationDisableOnSave),
      Field("TestGenerationTimeoutInSeconds",
            R"(long:"test-generation-timeout" env:"QUILLMARK_TEST_GENERATION_TIMEOUT" default:"30" description:"Timeout for generating unit tests in seconds.")",
            &commandLanguageServer::TestGenerationTimeoutInSeconds),
  };
  return fields;
}

base::ErrorPtr commandLanguageServer::Execute(const std::vector<std::string>&) {
  LanguageServerSettings settings;
  // Without a root record the server gets the default values of the settings, with empty paths and
  // debug off.
  if (options != nullptr) {
    settings.CachePath = options->Opts.CachePath;
    settings.FeatureFlags = options->FeatureFlags;
    settings.SharePath = options->Opts.QuillmarkSharePath;
    settings.Debug = options->Opts.General.Debug;
  }
  settings.TestGenerationDisableOnSave = TestGenerationDisableOnSave;
  // Seconds that do not fit a time span of nanoseconds mean no limit.
  constexpr op::Uint kMaxSeconds = std::chrono::nanoseconds::max().count() / 1'000'000'000;
  // The largest span is 9223372036 whole seconds. A value of 9223372037 would overflow the
  // conversion to nanoseconds, so it becomes the maximum, while 30 becomes 30 seconds.
  settings.TestGenerationTimeout = TestGenerationTimeoutInSeconds > kMaxSeconds
                                       ? std::chrono::nanoseconds::max()
                                       : std::chrono::seconds(static_cast<int64_t>(TestGenerationTimeoutInSeconds));
  base::ErrorPtr err = RunLanguageServer(settings);
  // The editor shows this line in its log: the text without the stack trace
  // of an internal error, unless --debug asks for it.
  const bool hide = options == nullptr ||
                    (options->FeatureFlags.HideInternalDebugInformation && !options->Opts.General.Debug);
  // With details shown the original error is returned. Otherwise a new error carries only its
  // text, so a caller can no longer recognise the original by its type.
  if (err == nullptr || !hide) return err;
  return base::NewError(model::errors::WithoutStackTraces(err->Message()));
}

// ---- the test commands ----

const op::FieldList& commandGenericTestGeneration::GeneralOptions::Fields() {
  // The default "none" is a real value, not an empty one, which is why Init tests for both before
  // it decides on structured output.
  static const op::FieldList fields = {
      Field("Output",
            R"tag(long:"output" choice:"go" choice:"json" choice:"none" default:"none" description:"Print all results in the given encoding. (go|json|none)")tag",
            &GeneralOptions::Output),
  };
  return fields;
}

const op::FieldList& commandGenericTestGeneration::PerformanceOptions::Fields() {
  static const op::FieldList fields = {
      Field("MemoryLimitInMiB",
            R"(long:"memory-limit" env:"QUILLMARK_MEMORY_LIMIT" default:"1024" description:"Stop analysis if memory usage exceeds the given number of mebibytes. Zero means no limit.")",
            &PerformanceOptions::MemoryLimitInMiB),
  };
  return fields;
}

const op::FieldList& commandGenericTestGeneration::TestGeneration::Fields() {
  static const op::FieldList fields = {
      Field("TimeoutInSeconds",
            R"(long:"test-generation-timeout" env:"QUILLMARK_TEST_GENERATION_TIMEOUT" default:"30" description:"Overwrites the default timeout in seconds for the execution time for generating test inputs for one function.")",
            &TestGeneration::TimeoutInSeconds),
  };
  return fields;
}

const op::FieldList& commandGenericTestGeneration::WorkspaceOptions::Fields() {
  static const op::FieldList fields = {
      Field("WorkspacePath",
            R"(long:"workspace" required:"true" default:"." description:"The root directory of the project to analyze.")",
            &WorkspaceOptions::WorkspacePath),
  };
  return fields;
}

const op::FieldList& commandGenericTestGeneration::PositionalOptions::Fields() {
  static const op::FieldList fields = {
      Field("Filters",
            R"(positional-arg-name:"filters" description:"Limit the analysis to files and functions that match one of the filter patterns. Each filter is of the form \"<file-pattern>[::<function-regex>]\". If no filters are defined, all files and functions are analyzed.")",
            &PositionalOptions::Filters),
  };
  return fields;
}

const op::FieldList& commandGenericTestGeneration::Fields() {
  // The tagged groups keep their options in records of their own, while the last entry takes the
  // arguments that belong to no option, which here are the filters.
  static const op::FieldList fields = {
      Field("GeneralOptions", R"(group:"General Options")", &commandGenericTestGeneration::General),
      Field("PerformanceOptions", R"(group:"Performance Options")", &commandGenericTestGeneration::Performance),
      Field("TestGeneration", R"(group:"Test generation options")", &commandGenericTestGeneration::Generation),
      Field("WorkspaceOptions", R"(group:"Workspace Options")", &commandGenericTestGeneration::Workspace),
      Field("PositionalOptions", R"(positional-args:"true")", &commandGenericTestGeneration::Positional),
  };
  return fields;
}

// Checks the workspace from the cheapest question to the last: absolute path, existence, type,
// then access. The first failure is returned, and on success the stored path is the resolved one.
base::ErrorPtr commandGenericTestGeneration::Init() {
  // True for "go" and "json". Execute then leaves out the readable summary.
  wantStructuredOutput = !General.Output.empty() && General.Output != model::result::EncodingNone;

  // A workspace that is missing or no folder is the user's input refused,
  // said as such: no internal error of this program.
  const std::string given = Workspace.WorkspacePath;
  base::Result<std::string> absolute = language::fileutil::AbsPath(given);
  if (!absolute.ok()) {
    return base::NewError(base::Format("cannot use the workspace %q: %s", given, absolute.err->Message()));
  }
  // realpath removes symbolic links and ".." parts and fails for a missing path. It writes up to
  // PATH_MAX bytes, so the buffer must be that large.
  char resolved[PATH_MAX];
  if (::realpath(absolute.value.c_str(), resolved) == nullptr) {
    // errno is read before any other call can change it. A missing folder is the common mistake
    // and gets a plain sentence; other causes show the system's text.
    if (errno == ENOENT) return base::NewError(base::Format("the workspace %s does not exist", absolute.value));
    return base::NewError(
        base::Format("cannot use the workspace %s: %s", absolute.value, std::string(std::strerror(errno))));
  }
  // From here on the messages, the filter check and the generator work with the resolved path, so
  // they agree on one spelling of the folder.
  Workspace.WorkspacePath = resolved;

  struct stat info {};
  if (::stat(resolved, &info) != 0) {
    return base::NewError(
        base::Format("cannot use the workspace %s: %s", Workspace.WorkspacePath, std::string(std::strerror(errno))));
  }
  // realpath also resolves ordinary files, so a workspace that names a file gets this far.
  if (!S_ISDIR(info.st_mode)) {
    return base::NewError(base::Format("the workspace %s is not a directory", Workspace.WorkspacePath));
  }
  // A workspace that cannot be read gives no source file: that is an error,
  // never an empty run that succeeds.
  if (::access(resolved, R_OK | X_OK) != 0) {
    return base::NewError(
        base::Format("cannot read the workspace %s: %s", Workspace.WorkspacePath, std::string(std::strerror(errno))));
  }
  return nullptr;
}

bool IsSolverVersionAnswer(const std::string& answer) {
  // Accepts (:version "1.2.3") with or without a build hashcode behind the number and with white
  // space around the whole. A number of two parts, such as "1.2", is refused. The pattern is
  // compiled once, on the first call.
  static const RE2 pattern(R"((?s)^\s*\(:version "\d+\.\d+\.\d+(?: - build hashcode [^"]+)?"\)\s*$)");
  return RE2::FullMatch(answer, pattern);
}

// Asks the solver for its version, which proves that it can be started, answers in time and speaks
// the expected format. The answer itself is checked but not kept.
base::ErrorPtr CheckEnvironment() {
  // A version answers at once: a solver that does not is named within the
  // time the lookup of its version gets, not after a query's time-out.
  const uint64_t seconds = std::min<uint64_t>(
      solver::Z3DefaultTimeoutInSeconds.load(),
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(executil::DefaultExecTimeout).count()));
  solver::Z3 z3(seconds);
  solver::SolveResult answer = z3.SolveSMTLibv2("(get-info :version)");
  // A stop while the solver starts is the stop, not a failing solver.
  if (base::ShutdownRequested()) return generate::ErrInterrupted;
  // Comes before the general error branch, which would also catch a time-out but could not say how
  // long the solver was given. Both the internal error and the time-out inside it must be present.
  if (answer.err && base::As<model::errors::InternalError>(answer.err) != nullptr &&
      model::errors::ContainsError(answer.err, solver::ErrTimeout)) {
    return base::NewError(base::Format("solver cannot execute formulas: the solver did not answer within %d seconds",
                                       z3.TimeoutInSeconds.load()));
  }
  // The last argument asks the formatter to hide internal details, here regardless of --debug.
  if (answer.err) {
    return base::NewError(
        base::Format("solver cannot execute formulas: %s", format::Error(nullptr, answer.err, true)));
  }
  // An answer without an error can still be some other text, for instance from a different program
  // under the solver's name, so the format is checked as well.
  if (!IsSolverVersionAnswer(answer.output)) {
    return base::NewError(base::Format(
        "expected version number of solver to be well defined, but instead received: %s", answer.output));
  }
  return nullptr;
}

const op::FieldList& commandUnitTests::Fields() {
  static const op::FieldList fields = {
      Field("commandGenericTestGeneration", "", &commandUnitTests::Generic),
  };
  return fields;
}

base::ErrorPtr commandUnitTests::Init(const op::Commander*) {
  // The solver is tested before the workspace, so a broken solver is reported first even when the
  // workspace path is wrong too.
  if (base::ErrorPtr err = CheckEnvironment()) return err;
  return Generic.Init();
}

// Parses and checks the filters, runs the generation under the memory watch, prints the result and
// only then decides on success. A run that was stopped returns before anything is printed.
base::ErrorPtr commandUnitTests::Execute(const std::vector<std::string>&) {
  base::Result<model::AnalyzeFilters> filters = parseFilters(Generic);
  if (!filters.ok()) return filters.err;
  if (base::ErrorPtr err = checkFilters(filters.value, Generic.Workspace.WorkspacePath,
                                        filterArguments(Generic.Positional.Filters))) {
    return err;
  }

  // Lives until the function returns, so printing the results is watched as well. It starts after
  // the filter checks, which therefore run without a limit.
  MemoryWatch watch(Generic.Performance.MemoryLimitInMiB, "--memory-limit");
  base::Result<generate::UnitTestsRun> run = generate::RunUnitTests(makeGenerator(Generic), filters.value,
                                                                     Generic.Workspace.WorkspacePath,
                                                                     generate::FileUpdatePolicyOverwriteAll);
  // Asked before the run's own error: the watch stops a run through the common stop request, so
  // otherwise exceeding the limit would look like an interruption by the user.
  if (base::ErrorPtr err = watch.Err()) return err;
  if (run.err) return run.err;
  // An interrupted run gives the interruption error instead of a partial result. The second test
  // catches a stop the run itself did not record.
  if (run.value.Interrupted || base::ShutdownRequested()) return generate::ErrInterrupted;
  model::Result& result = run.value.Result;

  // The summary goes through the log, and only when no structured output was asked for. If it
  // cannot be made, the error is logged and the command carries on with an empty text.
  if (!Generic.wantStructuredOutput) {
    base::Result<std::string> summary = SummaryFromResult(result);
    std::string text;
    if (summary.err) {
      log::Errorf("Failed to generate summary: %s", summary.err->Message());
    } else {
      text = summary.value;
    }
    log::Info(text);
  }

  // A failure to print is logged and does not by itself fail the command, since the tests have
  // been generated by then.
  if (base::ErrorPtr err = model::result::PrintResults(std::cout, Generic.General.Output, result)) {
    log::Errorf("Could not print results as %s: %s", Generic.General.Output, err->Message());
  }
  std::cout << std::flush;
  // Test files that could not be written or removed fail the command after
  // the result is out: the error lines above name them. So does a run in
  // which no source file could be analysed because an adapter failed.
  if (base::ErrorPtr err = generate::FileFailuresError(run.value.FileFailures)) return err;
  if (base::ErrorPtr err = generate::AdapterFailuresError(run.value.AdapterFailures, result)) return err;
  // Sources were found but none could be analysed (a Go file without package
  // clause, Java files the parser cannot read): nothing was done, which is
  // no success.
  const bool analysed = result.Files.has_value() && !result.Files->empty();
  // Both conditions are needed: a workspace without analysed files and without problems still
  // succeeds. With no file and one problem the text says "1 problem", with two it says "2
  // problems".
  if (!analysed && result.Problems.has_value() && !result.Problems->empty()) {
    return base::NewError(
        base::Format("could not analyse the workspace: no source file could be analysed (%d %s, "
                     "listed above)",
                     result.Problems->size(), result.Problems->size() == 1 ? "problem" : "problems"));
  }
  return nullptr;
}

const op::FieldList& commandUnitTestSkeletons::Fields() {
  static const op::FieldList fields = {
      Field("commandGenericTestGeneration", "", &commandUnitTestSkeletons::Generic),
      Field("UnitTestStyle",
            R"(long:"test-style" choice:"basic" choice:"table-driven-quillmark" default:"table-driven-quillmark" description:"Style of the generated unit tests.")",
            &commandUnitTestSkeletons::UnitTestStyle),
  };
  return fields;
}

// Skeletons need only the workspace checks. The solver is not tested, so this command also starts
// where no solver is available.
base::ErrorPtr commandUnitTestSkeletons::Init(const op::Commander*) { return Generic.Init(); }

base::ErrorPtr commandUnitTestSkeletons::Execute(const std::vector<std::string>&) {
  base::Result<model::AnalyzeFilters> filters = parseFilters(Generic);
  if (!filters.ok()) return filters.err;
  if (base::ErrorPtr err = checkFilters(filters.value, Generic.Workspace.WorkspacePath,
                                        filterArguments(Generic.Positional.Filters))) {
    return err;
  }
  // Anything other than "basic" gives the table-driven style, which is also the default. The
  // choices in the option's tag limit what can arrive here.
  model::UnitTestStyle style =
      UnitTestStyle == "basic" ? model::UnitTestStyleBasic : model::UnitTestStyleTableDrivenQuillmark;
  // Filled by the call below through its pointer. These failures are kept apart from the run's
  // error and are looked at last, once the run itself has succeeded.
  std::vector<base::ErrorPtr> fileFailures;
  MemoryWatch watch(Generic.Performance.MemoryLimitInMiB, "--memory-limit");
  auto run = generate::UnitTestSkeletons(makeGenerator(Generic), filters.value, style, {}, &fileFailures);
  // As in the unit-tests command, the memory limit is asked first, because its stop would
  // otherwise show up as some other error of the run.
  if (base::ErrorPtr err = watch.Err()) return err;
  if (run.err) return run.err;
  return generate::FileFailuresError(fileFailures);
}

// ---- the root ----

std::string FeedbackLine(bool colour) {
  std::string line = std::string("Give us your feedback at ") + QUILLMARK_FEEDBACK_ADDRESS +
                     " and let us know how we can improve quillmark.";
  // The escape codes switch to blue and back. The reset stands before the line break, so the
  // colour does not reach the next line.
  return colour ? "\033[0;34m" + line + "\033[0m\n" : line + "\n";
}

// Registers the records that take part in parsing, start-up or closing. The update and
// language-server records have only Fields and Execute here and are not registered.
Command::Command() {
  framework::RegisterHooks<Command>();
  framework::RegisterHooks<Options>();
  framework::RegisterHooks<framework::GeneralOptions>();
  framework::RegisterHooks<commandHelp>();
  framework::RegisterHooks<commandVersion>();
  framework::RegisterHooks<commandUnitTests>();
  framework::RegisterHooks<commandUnitTestSkeletons>();
}

const op::FieldList& Command::Fields() {
  // The hidden option is not meant for users to type: ArgumentHandler puts it in place of --help
  // and -h, and ParseArgs acts on it.
  static const op::FieldList fields = {
      Field("Options", "", &Command::Opts),
      Field("HelpDefault", R"(long:"help-default" hidden:"true")", &Command::HelpDefault),
      Field("Help", R"(command:"help" alias:"h" description:"Show help message.")", &Command::Help),
      Field("LanguageServer",
            R"(command:"language-server" alias:"ls" description:"Starts the LSP based language server.")",
            &Command::LanguageServer),
      Field("UnitTestSkeletons",
            R"(command:"unit-test-skeletons" alias:"uts" description:"Generate unit test skeletons.")",
            &Command::UnitTestSkeletons),
      Field("UnitTests", R"tag(command:"unit-tests" alias:"ut" description:"Generate unit tests. (default)")tag",
            &Command::UnitTests),
      Field("Update", R"(command:"update" description:"Download and install the latest version.")", &Command::Update),
      Field("Version", R"(command:"version" alias:"v" description:"Print the version of this program.")",
            &Command::Version),
  };
  return fields;
}

// Rewrites the arguments before parsing so that a command is named. "x.go" becomes "unit-tests
// x.go" and "--debug" becomes "unit-tests --debug", while "ut x.go" stays as it is.
std::vector<std::string> Command::ArgumentHandler(op::Parser& parser, std::vector<std::string> args) {
  if (args.empty()) return {std::string(kDefaultCommand)};
  const std::string& first = args.front();
  // Only the dash forms: a word that begins with "/" is a path on this system.
  if (first == "--help" || first == "-h") return {"--help-default"};
  // Passed on without a command, since putting the default one in front would ask for a test run
  // instead of the version.
  if (first == "--version" || first == "--version-revision") return args;
  for (const auto& command : parser.Root().Commands()) {
    // Only the first argument is compared with names and aliases. In "--debug version" the first
    // is an option, so the default command is still put in front.
    if (command->Name == first) return args;
    for (const auto& alias : command->Aliases) {
      if (alias == first) return args;
    }
  }
  args.insert(args.begin(), std::string(kDefaultCommand));
  return args;
}

// Runs while the arguments are parsed, before Init, so asking for help neither opens a log file
// nor installs anything.
base::ErrorPtr Command::ParseArgs(op::Parser& parser, const std::vector<std::string>&) {
  Opts.hideInternalDebugInformation = FeatureFlags.HideInternalDebugInformation;
  if (!HelpDefault) return nullptr;
  op::Command* unitTests = findCommand(parser, kDefaultCommand);
  if (unitTests == nullptr) {
    // A guard against the constant and the command tag drifting apart; no user input leads here.
    return base::NewError(base::Format("default command not found in parser: %s", kDefaultCommand));
  }
  writeDefaultHelp(parser, unitTests);
  // Signals that help was shown. It is returned as an error so that parsing stops and no command
  // is run.
  return framework::ErrHelp;
}

// Prepares what the commands rely on, in order: the root record, the log, the installed assets and
// last the check for updates. Failures of the log file or the installation stop the program, while
// a failed update check does not.
base::ErrorPtr Command::Init(const op::Commander* command) {
  if (command != nullptr) {
    // Done first because the test commands read paths and flags through this pointer, and
    // makeGenerator does not check it for null.
    if (commandSetOptions* taker = asSetOptions(*command)) taker->setOptions(this);
  }

  log::SetFormatter(std::make_shared<log::PlainTextFormatter>());
  const framework::GeneralOptions& general = Opts.General;
  // Without one of the three flags the level is set to info. With one of them, the level already
  // in force is kept.
  if (!general.Debug && !general.Quiet && !general.Verbose) log::LevelInfo();
  // Tested after the user's flags, so the feature flag wins: even with --debug the level drops
  // back to info.
  if (FeatureFlags.DisableDebugLogging && log::GetLevel() >= log::Level::Debug) log::LevelInfo();

  if (!Opts.LogPath.empty()) {
    // The log file is written from its start: a source file named by mistake
    // (a completed "x.go" for "x.log") would be lost, and a new one would
    // join the sources of the workspace. Such a name is refused.
    if (isSourceFileName(Opts.LogPath)) {
      // The source is empty when the options' own ParseArgs has not run, and the option's name
      // stands in for it.
      return base::NewError(base::Format("cannot use %q given by %s as log file: it names a Go or Java source file",
                                         Opts.LogPath, Opts.logPathSource.empty() ? "--log-path" : Opts.logPathSource));
    }
    if (base::ErrorPtr err = log::OpenLogFile(Opts.LogPath)) {
      return base::NewError(base::Format("cannot create log file %q given by %s: %s", Opts.LogPath,
                                         Opts.logPathSource.empty() ? "--log-path" : Opts.logPathSource,
                                         err->Message()));
    }
    // Set only after the file was opened, so Close does not try to close a log that never existed.
    logFileOpen_ = true;
  }

  // A process-wide switch of the log. It is only turned on here and not reset when the flag is
  // off.
  if (FeatureFlags.HideSensitiveInformation) log::HideSensitiveInformation = true;

  // Without an asset tree nothing is installed and the environment stays as it is. Installing
  // changes environment variables, so it belongs here, before the commands start their threads.
  if (EmbeddedFiles != nullptr) {
    if (base::ErrorPtr err = InstallEmbeddedFiles(Opts.QuillmarkSharePath, *EmbeddedFiles, framework::Version())) {
      return err;
    }
    // The optional callback gets the installation folder, and only after the installation
    // succeeded.
    if (Installed) Installed(InstallationPath(Opts.QuillmarkSharePath));
  }

  // These two commands deal with the version themselves, so no check for updates runs ahead of
  // them. Without a command the check does run.
  const bool updateOrVersion =
      command != nullptr && (command->As<commandUpdate>() != nullptr || command->As<commandVersion>() != nullptr);
  if (FeatureFlags.CheckForUpdates && !updateOrVersion) {
    UpdateCheck check = CheckForUpdate(Opts.QuillmarkSharePath, framework::Version(), UpdateSource());
    if (check.err) log::Errorf("cannot check for updates: %s", check.err->Message());
  }
  return nullptr;
}

// Closes the log, removes the temporary cache and then prints the closing lines. An early failure
// does not skip the removal of the cache, and the first errors are kept for the return value.
base::ErrorPtr Command::Close() {
  base::ErrorPtr result;
  bool closeFailed = false;
  if (logFileOpen_) {
    // Cleared before the attempt, so a second call does not close the log again even when this one
    // fails.
    logFileOpen_ = false;
    if (base::ErrorPtr err = log::CloseLogFile()) {
      result = err;
      closeFailed = true;
    }
  }

  // The temporary cache folder goes first: nothing written below may keep
  // it from going.
  if (Opts.cachePathCreated) {
    Opts.cachePathCreated = false;
    std::error_code ec;
    // The form with an error code does not throw, and a folder that is already gone is no error.
    std::filesystem::remove_all(Opts.CachePath, ec);
    if (ec) {
      base::ErrorPtr removal = model::errors::NewInternalError(
          base::NewError(base::Format("remove %s: %s", Opts.CachePath, ec.message())), base::MakeData(Opts.CachePath));
      // If closing the log failed as well, both errors are joined so that neither hides the other.
      result = result == nullptr ? removal : base::ErrorPtr(model::errors::NewCompoundError(removal, nullptr, result));
    }
  }
  // After a failed close of the log nothing more is written. A failed removal of the cache, on the
  // other hand, does not suppress the lines below.
  if (!closeFailed) {
    if (Opts.General.Version) {
      auto information = framework::SystemInformation();
      if (information.err) {
        // The information is an extra, so a failure to collect it is logged and leaves the result
        // of Close unchanged.
        log::Errorf("failure while querying debug information: %s", information.err->Message());
      } else if (!information.value.empty()) {
        framework::WriteSystemInformation(std::cout, information.value);
        std::cout << std::flush;
      }
    }
    // The feedback line is no output of the run: it goes to standard error,
    // so that standard output holds only the result.
    if (!FeatureFlags.DisableFeedbackMessage) {
      std::cerr << FeedbackLine(LogColourWanted()) << std::flush;
    }
  }

  return result;
}

}  // namespace quillmark::cmd::quillmark_local::cmd
