// The program's command line: the root command record with its options and
// its commands unit-tests (the default), unit-test-skeletons,
// language-server, update, version and help, run by the command framework.
//
// The root's hooks choose the default command, set up logging, create the
// share and cache directories, install the stored assets, look for a newer
// version and clean up at the end. Standard output carries only what a
// command prints (help page, version texts, the result); log lines and the
// feedback line go to standard error (or the log file).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "cmd/command.h"
#include "cmd/quillmark-local/cmd/embedded.h"
#include "model/project.h"
#include "model/result/result.h"
#include "optionparser/optionparser.h"

namespace quillmark::cmd::quillmark_local::cmd {

namespace framework = ::quillmark::cmd;
namespace op = ::quillmark::optionparser;

class Command;

// The root's options shared by every command.
struct Options : framework::ParseArgsHook {
  framework::GeneralOptions General;
  std::string CachePath;
  bool cachePathCreated = false;  // the cache directory was made for this run
  std::string LogPath;
  std::string logPathSource;  // "--log-path" or its environment variable, for messages
  std::string QuillmarkSharePath;
  // Set by the root's parse hook from its feature flags: the internal errors
  // of the directories then reach the user without their stack traces.
  bool hideInternalDebugInformation = false;

  static const op::FieldList& Fields();
  // Creates the share directory (ValidateSharedPath) and, unless a cache
  // path is given, a fresh private cache directory in the temporary folder.
  [[nodiscard]] base::ErrorPtr ParseArgs(op::Parser& parser, const std::vector<std::string>& args) override;
};

// The share directory: path, or the user's configuration directory joined
// with "quillmark" when path is empty; created with its parents (mode 0700).
// Failures are internal errors with the cause.
[[nodiscard]] base::Result<std::string> ValidateSharedPath(const std::string& path);

// The user's configuration directory: $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config.
[[nodiscard]] base::Result<std::string> UserConfigDir();

struct commandHelp : framework::ParseArgsHook {
  op::Parser* parser = nullptr;
  static const op::FieldList& Fields();
  [[nodiscard]] base::ErrorPtr ParseArgs(op::Parser& parser, const std::vector<std::string>& args) override;
  [[nodiscard]] base::ErrorPtr Execute(const std::vector<std::string>& args);
};

// The commands that need the root record get it in the root's init.
class commandSetOptions {
 public:
  virtual ~commandSetOptions() = default;
  virtual void setOptions(Command* root) = 0;
};

struct commandVersion : framework::ParseArgsHook, commandSetOptions {
  Command* options = nullptr;
  op::Parser* parser = nullptr;
  static const op::FieldList& Fields();
  void setOptions(Command* root) override { options = root; }
  [[nodiscard]] base::ErrorPtr ParseArgs(op::Parser& parser, const std::vector<std::string>& args) override;
  [[nodiscard]] base::ErrorPtr Execute(const std::vector<std::string>& args);
};

struct commandUpdate {
  static const op::FieldList& Fields();
  [[nodiscard]] base::ErrorPtr Execute(const std::vector<std::string>& args);
};

struct commandLanguageServer : commandSetOptions {
  Command* options = nullptr;
  bool TestGenerationDisableOnSave = false;
  op::Uint TestGenerationTimeoutInSeconds = 0;
  static const op::FieldList& Fields();
  void setOptions(Command* root) override { options = root; }
  [[nodiscard]] base::ErrorPtr Execute(const std::vector<std::string>& args);
};

// The options and the init shared by the two test commands.
struct commandGenericTestGeneration {
  struct GeneralOptions {
    model::result::Encoding Output = model::result::EncodingNone;
    static const op::FieldList& Fields();
  };
  struct PerformanceOptions {
    op::Uint MemoryLimitInMiB = 0;  // watched by MemoryWatch during a run
    static const op::FieldList& Fields();
  };
  struct TestGeneration {
    op::Uint TimeoutInSeconds = 0;
    static const op::FieldList& Fields();
  };
  struct WorkspaceOptions {
    std::string WorkspacePath;
    static const op::FieldList& Fields();
  };
  struct PositionalOptions {
    std::vector<std::string> Filters;
    static const op::FieldList& Fields();
  };

  Command* options = nullptr;
  GeneralOptions General;
  PerformanceOptions Performance;
  TestGeneration Generation;
  WorkspaceOptions Workspace;
  PositionalOptions Positional;
  bool wantStructuredOutput = false;

  static const op::FieldList& Fields();
  // Structured output when --output is neither empty nor "none"; the
  // workspace made absolute with its links resolved, which must be a
  // directory (internal errors with the cause otherwise, without their
  // stack traces while internal debug information is hidden).
  [[nodiscard]] base::ErrorPtr Init();
};

struct commandUnitTests : framework::InitHook, commandSetOptions {
  commandGenericTestGeneration Generic;
  static const op::FieldList& Fields();
  void setOptions(Command* root) override { Generic.options = root; }
  // The solver probe, then the generic init.
  [[nodiscard]] base::ErrorPtr Init(const op::Commander* command) override;
  [[nodiscard]] base::ErrorPtr Execute(const std::vector<std::string>& args);
};

struct commandUnitTestSkeletons : framework::InitHook, commandSetOptions {
  commandGenericTestGeneration Generic;
  std::string UnitTestStyle;
  static const op::FieldList& Fields();
  void setOptions(Command* root) override { Generic.options = root; }
  [[nodiscard]] base::ErrorPtr Init(const op::Commander* command) override;
  [[nodiscard]] base::ErrorPtr Execute(const std::vector<std::string>& args);
};

// The solver probe: asks the solver for its version and checks the answer's
// form. Errors: "solver cannot execute formulas: %s" and "expected version
// number of solver to be well defined, but instead received: %s".
[[nodiscard]] base::ErrorPtr CheckEnvironment();

// Whether a solver's answer to "(get-info :version)" has the expected form.
[[nodiscard]] bool IsSolverVersionAnswer(const std::string& answer);

// The feedback line with its line feed, in colour when asked.
[[nodiscard]] std::string FeedbackLine(bool colour);

// The root command record.
class Command : public framework::Command,
                public framework::NameHook,
                public framework::DescriptionHook,
                public framework::SubcommandsOptionalHook,
                public framework::ArgumentHandlerHook,
                public framework::ParseArgsHook,
                public framework::InitHook,
                public framework::CloseHook {
 public:
  Command();

  Options Opts;
  bool HelpDefault = false;
  commandHelp Help;
  commandLanguageServer LanguageServer;
  commandUnitTestSkeletons UnitTestSkeletons;
  commandUnitTests UnitTests;
  commandUpdate Update;
  commandVersion Version;

  const FileTree* EmbeddedFiles = nullptr;  // the assets to install; none: no installation
  // Told the installation folder once the assets are in place (the process
  // entry points the Go adapter at its installed front end by it).
  std::function<void(const std::string& installPath)> Installed;
  model::ProjectConfigurationFeatureFlags FeatureFlags;

  static const op::FieldList& Fields();

  [[nodiscard]] std::string Name() const override { return "quillmark"; }
  [[nodiscard]] std::string Description() const override { return "Generates unit tests just for you."; }
  [[nodiscard]] bool AreSubcommandsOptional() const override { return true; }
  [[nodiscard]] std::vector<std::string> ArgumentHandler(op::Parser& parser, std::vector<std::string> args) override;
  // The help switches: the help page of the default command, then ErrHelp.
  // Runs before the option groups' parse hooks, so the help creates no
  // directory.
  [[nodiscard]] base::ErrorPtr ParseArgs(op::Parser& parser, const std::vector<std::string>& args) override;
  [[nodiscard]] base::ErrorPtr Init(const op::Commander* command) override;
  [[nodiscard]] framework::MainResult Main() override { return {}; }
  [[nodiscard]] base::ErrorPtr Close() override;

 private:
  bool logFileOpen_ = false;
};

}  // namespace quillmark::cmd::quillmark_local::cmd
