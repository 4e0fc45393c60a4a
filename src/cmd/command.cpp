// The command life cycle.
#include "cmd/command.h"

#include <iostream>
#include <map>
#include <mutex>

#include "base/format.h"
#include "cmd/version.h"
#include "log/log.h"
#include "model/errors/errors.h"

namespace quillmark::cmd {
namespace {

// A static inside a function is built on first use, so a registration made while other globals are
// still being constructed finds a ready mutex. The registry below relies on the same rule.
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

// Keyed by the address of the record type, not by its name or content. Registration and lookup
// must therefore see the same RecordType object, and it must outlive the map entry. Hold
// registryMutex while using the map.
std::map<const optionparser::RecordType*, detail::HooksCaster>& registry() {
  static std::map<const optionparser::RecordType*, detail::HooksCaster> r;
  return r;
}

// Whether a field's tag makes it a command (or the command's back reference
// to the root), whose hooks run only when it is the chosen command.
bool isCommandField(const optionparser::FieldInfo& field) {
  // A plain text search in the tag. The colon and quote belong to the pattern, so the first search
  // does not match command-internal, which needs its own.
  return field.TagText.find("command:\"") != std::string::npos ||
         field.TagText.find("command-internal:\"") != std::string::npos;
}

// The step over root, option groups and chosen command.
base::ErrorPtr runStep(optionparser::RecordRef record, const optionparser::Commander* command,
                       const std::function<base::ErrorPtr(const Hooks&)>& hook) {
  if (base::ErrorPtr err = hook(HooksOf(record))) return err;
  if (base::ErrorPtr err = WalkStruct(record, hook)) return err;
  // The walk above skips command fields, so the chosen command gets its turn here. Just its own
  // hooks are called; records nested inside it are not visited.
  if (command != nullptr) return hook(HooksOf(command->Record()));
  return nullptr;
}

}  // namespace

namespace detail {
void RegisterHooksCaster(const optionparser::RecordType& type, HooksCaster caster) {
  std::lock_guard lock(registryMutex());
  // emplace leaves an existing entry alone, which is what makes a repeated registration harmless.
  registry().emplace(&type, caster);
}
}  // namespace detail

Hooks HooksOf(optionparser::RecordRef record) {
  if (record.Instance == nullptr || record.Type == nullptr) return {};
  detail::HooksCaster caster = nullptr;
  {
    // The lock covers the lookup alone. The caster is copied out and called after the lock is
    // released, so no record code runs under the mutex.
    std::lock_guard lock(registryMutex());
    auto it = registry().find(record.Type);
    if (it != registry().end()) caster = it->second;
  }
  // A type that was never registered gives four null hooks, so its steps are passed over silently
  // and not reported as an error.
  return caster != nullptr ? caster(record.Instance) : Hooks{};
}

base::ErrorPtr WalkStruct(optionparser::RecordRef record,
                          const std::function<base::ErrorPtr(const Hooks&)>& hook) {
  if (record.Instance == nullptr || record.Type == nullptr) return nullptr;
  for (const optionparser::FieldInfo& field : record.Type->Fields()) {
    // Plain values have no nested record to visit. Commands are left out because walking them
    // would run the hooks of commands the user did not choose.
    if (isCommandField(field) || field.Kind == optionparser::FieldKind::Value) continue;
    optionparser::RecordRef nested = field.Nested(record.Instance);
    if (nested.Instance == nullptr) continue;  // a reference the parse left empty
    // The hook comes before the descent, so an outer record is handled before the records it
    // contains, and an error here also keeps the inner ones from being visited.
    if (base::ErrorPtr err = hook(HooksOf(nested))) return err;
    if (base::ErrorPtr err = WalkStruct(nested, hook)) return err;
  }
  return nullptr;
}

// ---- GeneralOptions ----

const optionparser::FieldList& GeneralOptions::Fields() {
  using optionparser::Field;
  // Built once and kept for the life of the program, so the returned reference stays valid.
  static const optionparser::FieldList fields = {
      Field("Debug", R"(long:"debug" env:"QUILLMARK_LOG_DEBUG" description:"Set log output to debugging mode.")",
            &GeneralOptions::Debug),
      Field("Quiet", R"(long:"quiet" env:"QUILLMARK_LOG_QUIET" description:"Set log output to error mode.")",
            &GeneralOptions::Quiet),
      Field("Verbose", R"(long:"verbose" env:"QUILLMARK_LOG_VERBOSE" description:"Set log output to verbose mode.")",
            &GeneralOptions::Verbose),
      Field("Version", R"(long:"version" description:"Print the version of this program.")", &GeneralOptions::Version),
      Field("VersionRevision", R"(long:"version-revision" description:"Print the revision of this program.")",
            &GeneralOptions::VersionRevision),
  };
  return fields;
}

base::ErrorPtr GeneralOptions::ParseArgs(optionparser::Parser& parser, const std::vector<std::string>&) {
  // Version is tested first, so with both version flags set just the version line is printed.
  // Either one returns before the log level is touched.
  if (Version) {
    // The cmd:: prefix is needed because the bool member Version hides the function of that name
    // inside this struct.
    std::cout << VersionLine(parser.Root().Name, cmd::Version()) << std::flush;
    return ErrVersion;
  }
  if (VersionRevision) {
    std::string_view revision = Revision();
    std::cout << (revision.empty() ? std::string_view("No revision defined") : revision) << "\n" << std::flush;
    return ErrVersion;
  }
  if (Debug) {
    log::LevelDebug();
  } else if (Quiet) {
    log::LevelError();
  } else if (Verbose) {
    log::LevelInfo();
  }
  return nullptr;
}

// ---- steps ----

base::Result<Parsed> ParseArgs(optionparser::Parser& parser, Command& root, optionparser::RecordRef record,
                               std::vector<std::string> args) {
  // The hooks for the root alone are found by dynamic_cast on the object itself and need no
  // registration, unlike those that HooksOf looks up. The name must be set before the parse, since
  // the version line reads it.
  if (const auto* named = dynamic_cast<const NameHook*>(&root)) parser.Root().Name = named->Name();
  parser.Options = optionparser::HelpFlag;
  parser.NamespaceDelimiter = ".";
  parser.EnvNamespaceDelimiter = "_";
  if (const auto* optional = dynamic_cast<const SubcommandsOptionalHook*>(&root)) {
    parser.Root().SubcommandsOptional = optional->AreSubcommandsOptional();
  }
  if (const auto* described = dynamic_cast<const DescriptionHook*>(&root)) {
    parser.Root().OwnGroup().LongDescription = described->Description();
  }
  if (auto added = parser.AddGroup("General Options", "", record); added.err) return added.err;
  // Runs after the options are added, so the handler gets a parser that already knows them. Its
  // result replaces args for the parse and for the hooks below.
  if (auto* handler = dynamic_cast<ArgumentHandlerHook*>(&root)) args = handler->ArgumentHandler(parser, std::move(args));

  // The handler only records the choice: execute is a step of its own.
  std::optional<optionparser::Commander> chosen;
  std::vector<std::string> remaining;
  // Called from within parser.ParseArgs. It copies the command into chosen, and a null command
  // leaves chosen empty. It refers to local variables, so it must not be called after this
  // function returns.
  parser.CommandHandler = [&](optionparser::Commander* command, const std::vector<std::string>& rest) {
    if (command != nullptr) chosen = *command;
    remaining = rest;
    return base::ErrorPtr();
  };
  auto parsed = parser.ParseArgs(args);
  if (parsed.err) {
    if (optionparser::IsErrorType(parsed.err, optionparser::ErrorType::ErrHelp)) {
      std::cout << parsed.err->Message() << "\n" << std::flush;
      // Checked after the flush, so help text that could not be written, such as to a full disk,
      // becomes an error and not a successful help run.
      if (!std::cout) return base::NewError("cannot write the help page");
      return ErrHelp;
    }
    return parsed.err;
  }

  auto parseHook = [&](const Hooks& hooks) -> base::ErrorPtr {
    return hooks.ParseArgs != nullptr ? hooks.ParseArgs->ParseArgs(parser, args) : nullptr;
  };
  // The order of runStep: root, nested records, chosen command. These hooks run after the whole
  // parse, so they see fields already filled in.
  if (base::ErrorPtr err = parseHook(HooksOf(record))) return err;
  if (base::ErrorPtr err = WalkStruct(record, parseHook)) return err;
  if (chosen.has_value()) {
    if (base::ErrorPtr err = parseHook(HooksOf(chosen->Record()))) return err;
  }
  return Parsed{chosen, std::move(remaining)};
}

base::ErrorPtr Validate(Command&, optionparser::RecordRef record, const optionparser::Commander* command) {
  return runStep(record, command, [](const Hooks& hooks) -> base::ErrorPtr {
    return hooks.Validate != nullptr ? hooks.Validate->Validate() : nullptr;
  });
}

// Each hook receives the same command pointer, including the chosen command's own, so a record can
// adapt its setup to what will be executed.
base::ErrorPtr Init(Command&, optionparser::RecordRef record, const optionparser::Commander* command) {
  return runStep(record, command, [command](const Hooks& hooks) -> base::ErrorPtr {
    return hooks.Init != nullptr ? hooks.Init->Init(command) : nullptr;
  });
}

// The first failure ends this step too: if the root's Close fails, neither the groups nor the
// command are closed. A Close hook may also run without its Init, for example after a failed
// parse.
base::ErrorPtr Close(Command&, optionparser::RecordRef record, const optionparser::Commander* command) {
  return runStep(record, command, [](const Hooks& hooks) -> base::ErrorPtr {
    return hooks.Close != nullptr ? hooks.Close->Close() : nullptr;
  });
}

base::ErrorPtr RunLifeCycle(Command& root, optionparser::RecordRef record, const std::vector<std::string>& argv) {
  std::string programName = argv.empty() ? std::string() : argv.front();
  // An empty argv has no program name to skip, so the start must not move past the end.
  std::vector<std::string> args(argv.begin() + (argv.empty() ? 0 : 1), argv.end());
  optionparser::Parser parser(programName, optionparser::HelpFlag);

  base::ErrorPtr result;
  std::optional<optionparser::Commander> chosen;
  // The lambda is called on the spot, so its returns leave just these steps and control still
  // reaches Close below.
  [&] {
    auto parsed = ParseArgs(parser, root, record, std::move(args));
    if (parsed.err) {
      if (parsed.err != ErrHelp && parsed.err != ErrVersion) result = parsed.err;
      return;
    }
    // Stored outside the lambda because Close needs it. After a failed parse step it stays empty,
    // and then no command is closed.
    chosen = parsed.value.Command;
    const optionparser::Commander* command = chosen ? &*chosen : nullptr;
    // Only the value itself ends the run early: a wrapped one is a failure.
    if (base::ErrorPtr err = Validate(root, record, command)) {
      if (err != ErrCmdExit) result = err;
      return;
    }
    if (base::ErrorPtr err = Init(root, record, command)) {
      if (err != ErrCmdExit) result = err;
      return;
    }
    if (command != nullptr) {
      // ErrCmdExit gets no special treatment from here on: returned by Execute or Main, it counts
      // as a failure.
      if (base::ErrorPtr err = command->Execute(parsed.value.Args)) {
        result = err;
        return;
      }
    }
    // Main also runs after a command was executed, not just when none was given. If it reports an
    // error, its Wait is not called.
    MainResult main = root.Main();
    if (main.Err) {
      result = main.Err;
      return;
    }
    if (main.Wait) main.Wait();
  }();

  base::ErrorPtr closed = Close(root, record, chosen ? &*chosen : nullptr);
  // Here a wrapped ErrCmdExit counts as well, unlike in the validate and init steps, and the run's
  // own result stands.
  if (closed == nullptr || model::errors::ContainsError(closed, ErrCmdExit)) return result;
  if (result == nullptr) return closed;
  // Both failed: the run's error is the current one and the close error its child, so neither is
  // lost.
  return model::errors::NewCompoundError(result, nullptr, closed);
}

int Exec(Command& root, optionparser::RecordRef record, const std::vector<std::string>& argv) {
  base::ErrorPtr err = RunLifeCycle(root, record, argv);
  // Pending output is flushed before the error text is written, so the two appear in order when
  // they share a terminal.
  std::cout << std::flush;
  if (err == nullptr) return 0;
  std::cerr << err->Message() << "\n" << std::flush;
  return 1;
}

}  // namespace quillmark::cmd
