// The command framework: turns a declared root record into a running
// program. It builds the option parser from the record, lets the record
// rewrite the argument list, parses, and then runs the hooks in a fixed order:
//
//   argument rewrite  root
//   parse             parser, root, option groups, chosen command
//   validate          root, option groups, chosen command
//   init              root, option groups, chosen command
//   execute           chosen command
//   main              root, then its wait
//   close             root, option groups, chosen command (always)
//
// Each step is skipped from the first error on, except close, which runs in
// every case (also after a failed parse). A record takes part in a step by
// deriving from the step's hook interface; the option groups are the nested
// records of the root record that are no commands, visited in declaration
// order, each before the records inside it. Nested records and commands are
// found through their declared type, so every record type with hooks is made
// known once with RegisterHooks<R>() before Exec runs.
//
// Exit statuses: 0 for a run without error and for a run ended by ErrHelp or
// ErrVersion (parse step) or by ErrCmdExit itself (validate or init step);
// 1 for any other error, whose text and a line feed go to standard error
// after close has run. Everything runs on the calling thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "model/errors/vocabulary.h"
#include "optionparser/optionparser.h"

namespace quillmark::cmd {

using model::errors::ErrCmdExit;
using model::errors::ErrHelp;
using model::errors::ErrVersion;

// The program name the parser shows (root only); without it, the first
// process argument.
class NameHook {
 public:
  virtual ~NameHook() = default;
  [[nodiscard]] virtual std::string Name() const = 0;
};

// The long description of the parser's top command (root only).
class DescriptionHook {
 public:
  virtual ~DescriptionHook() = default;
  [[nodiscard]] virtual std::string Description() const = 0;
};

// Whether the top command may run without a command word (root only).
class SubcommandsOptionalHook {
 public:
  virtual ~SubcommandsOptionalHook() = default;
  [[nodiscard]] virtual bool AreSubcommandsOptional() const = 0;
};

// Rewrites the argument list (without the program name) before the parse
// (root only). The parser and every parse hook receive the rewritten list.
class ArgumentHandlerHook {
 public:
  virtual ~ArgumentHandlerHook() = default;
  [[nodiscard]] virtual std::vector<std::string> ArgumentHandler(optionparser::Parser& parser,
                                                                 std::vector<std::string> args) = 0;
};

// Runs after a successful parse. The parser lives until Exec returns.
class ParseArgsHook {
 public:
  virtual ~ParseArgsHook() = default;
  [[nodiscard]] virtual base::ErrorPtr ParseArgs(optionparser::Parser& parser,
                                                 const std::vector<std::string>& args) = 0;
};

class ValidateHook {
 public:
  virtual ~ValidateHook() = default;
  [[nodiscard]] virtual base::ErrorPtr Validate() = 0;
};

// Receives the chosen command, null when no command word was given.
class InitHook {
 public:
  virtual ~InitHook() = default;
  [[nodiscard]] virtual base::ErrorPtr Init(const optionparser::Commander* command) = 0;
};

class CloseHook {
 public:
  virtual ~CloseHook() = default;
  [[nodiscard]] virtual base::ErrorPtr Close() = 0;
};

// What the root's Main hands back: work it started elsewhere, waited for
// before close (none when Wait is empty), and its error.
struct MainResult {
  std::function<void()> Wait;
  base::ErrorPtr Err;
};

// The interface every root record implements.
class Command {
 public:
  virtual ~Command() = default;
  [[nodiscard]] virtual MainResult Main() = 0;
};

// The hooks a record instance offers; null where it offers none.
struct Hooks {
  ParseArgsHook* ParseArgs = nullptr;
  ValidateHook* Validate = nullptr;
  InitHook* Init = nullptr;
  CloseHook* Close = nullptr;
};

namespace detail {
using HooksCaster = Hooks (*)(void* instance);
void RegisterHooksCaster(const optionparser::RecordType& type, HooksCaster caster);
}  // namespace detail

// Makes the hooks of a declared record type known to the framework; repeated
// calls do nothing more.
template <optionparser::DeclaredRecord R>
void RegisterHooks() {
  detail::RegisterHooksCaster(optionparser::RecordTypeOf<R>(), [](void* instance) {
    R* record = static_cast<R*>(instance);
    Hooks hooks;
    if constexpr (std::is_base_of_v<ParseArgsHook, R>) hooks.ParseArgs = record;
    if constexpr (std::is_base_of_v<ValidateHook, R>) hooks.Validate = record;
    if constexpr (std::is_base_of_v<InitHook, R>) hooks.Init = record;
    if constexpr (std::is_base_of_v<CloseHook, R>) hooks.Close = record;
    return hooks;
  });
}

// The hooks of a record instance; none for a type never registered.
[[nodiscard]] Hooks HooksOf(optionparser::RecordRef record);

// The general options of every program built on the framework. Their parse
// hook writes the version texts (ending the run with ErrVersion) or sets the
// log level (debug before quiet before verbose; unchanged when none is set).
struct GeneralOptions : ParseArgsHook {
  bool Debug = false;
  bool Quiet = false;
  bool Verbose = false;
  bool Version = false;
  bool VersionRevision = false;

  static const optionparser::FieldList& Fields();
  [[nodiscard]] base::ErrorPtr ParseArgs(optionparser::Parser& parser, const std::vector<std::string>& args) override;
};

// The result of the parse step.
struct Parsed {
  std::optional<optionparser::Commander> Command;  // empty: no command word
  std::vector<std::string> Args;                   // words no declared argument took
};

// The parse step on a fresh parser: names the top command, adds the root
// record as the group "General Options", rewrites the arguments, parses and
// runs the parse hooks. The parser's help request writes the page and a line
// feed to standard output and gives ErrHelp. On any error nothing is chosen.
[[nodiscard]] base::Result<Parsed> ParseArgs(optionparser::Parser& parser, Command& root,
                                             optionparser::RecordRef record, std::vector<std::string> args);

// The validate, init and close steps: the root, its option groups, then the
// chosen command (when given); the first error ends the step.
[[nodiscard]] base::ErrorPtr Validate(Command& root, optionparser::RecordRef record,
                                      const optionparser::Commander* command);
[[nodiscard]] base::ErrorPtr Init(Command& root, optionparser::RecordRef record,
                                  const optionparser::Commander* command);
[[nodiscard]] base::ErrorPtr Close(Command& root, optionparser::RecordRef record,
                                   const optionparser::Commander* command);

// Calls hook on the hooks of every nested record of record that is no command,
// in declaration order, each before the records inside it; the first error
// ends the walk.
[[nodiscard]] base::ErrorPtr WalkStruct(optionparser::RecordRef record,
                                        const std::function<base::ErrorPtr(const Hooks&)>& hook);

// The whole life cycle over argv (program name first); the error of the run,
// null for success (ErrHelp, ErrVersion and ErrCmdExit ends included).
[[nodiscard]] base::ErrorPtr RunLifeCycle(Command& root, optionparser::RecordRef record,
                                          const std::vector<std::string>& argv);

// RunLifeCycle, then the exit status: 0, or 1 after writing the error's text
// and a line feed to standard error.
[[nodiscard]] int Exec(Command& root, optionparser::RecordRef record, const std::vector<std::string>& argv);

template <optionparser::DeclaredRecord R>
  requires std::is_base_of_v<Command, R>
[[nodiscard]] int Exec(R& root, const std::vector<std::string>& argv) {
  RegisterHooks<R>();
  return Exec(root, optionparser::Record(root), argv);
}

}  // namespace quillmark::cmd
