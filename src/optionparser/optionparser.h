// The command-line option parser: a tree of commands, groups, options and
// positional arguments scanned from declared records (declare.h), the parse
// of argument words into those records, and the help page.
//
// Options use the dash styles only: -v, -abc (grouped one-character
// options), -ovalue, -o=value, -o value, --name, --name=value, --name value.
// A word beginning with "/" is always a value (a path), never an option.
// Messages and the help page name options in that form ("-v, --verbose").
//
// Everything runs on one thread; the tree refers to the program's record
// instances, which must outlive the parser.
#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include "base/error.h"
#include "base/result.h"
#include "optionparser/declare.h"
#include "optionparser/error.h"
#include "optionparser/tag.h"

namespace quillmark::optionparser {

class Command;
class Group;
class Parser;

// One option of a group.
class Option {
 public:
  // Declaration fields, filled from the tag.
  std::string Description;
  char32_t ShortName = 0;  // 0: none
  std::string LongName;    // without namespace; empty: none
  std::vector<std::string> Default;
  std::string EnvDefaultKey;  // without namespace
  std::string EnvDefaultDelim;
  bool OptionalArgument = false;
  std::vector<std::string> OptionalValue;
  bool Required = false;
  std::string ValueName;
  std::string DefaultMask;
  std::vector<std::string> Choices;
  bool Hidden = false;

  [[nodiscard]] const Group& GroupOf() const { return *group_; }
  [[nodiscard]] const std::string& FieldName() const { return fieldName_; }
  [[nodiscard]] const Tag& TagOf() const { return tag_; }
  [[nodiscard]] ValueHandle& Value() const { return *value_; }

  // Names.
  [[nodiscard]] std::string LongNameWithNamespace() const;
  [[nodiscard]] std::string EnvKeyWithNamespace() const;
  // The display form of messages: "-v, --verbose", "--verbose", "-v", or "".
  [[nodiscard]] std::string String() const;
  // "-v/verbose", "-v" or "verbose": the name of the message about switches with defaults.
  [[nodiscard]] std::string ShortAndLongName() const;

  // Kinds.
  [[nodiscard]] bool CanArgument() const;
  [[nodiscard]] bool IsBool() const { return value_->IsBool(); }
  [[nodiscard]] bool IsSignedNumber() const { return value_->IsSignedNumber(); }
  [[nodiscard]] bool IsFunc() const { return value_->IsFunc(); }

  // Value state.
  [[nodiscard]] bool IsSet() const { return isSet_; }
  [[nodiscard]] bool IsSetDefault() const { return isSetDefault_; }
  [[nodiscard]] const std::string& DefaultLiteral() const { return defaultLiteral_; }

  // Stores a value from the command line (text, or none for a switch or a
  // function without parameter). The option counts as set even on failure.
  [[nodiscard]] base::ErrorPtr Set(const std::string* text);
  // Stores a default value unless a command-line value was stored.
  [[nodiscard]] base::ErrorPtr SetDefault(const std::string& text);
  // Applies the defaults or the environment value unless a command-line
  // value was stored. An environment variable that exists counts, also empty.
  [[nodiscard]] base::ErrorPtr ClearDefault();
  void EmptyValue() { value_->Empty(); }
  void UpdateDefaultLiteral();
  // The test of a value taken from the next word: the value's own
  // validator, else refuses option-like words (plain failure).
  [[nodiscard]] base::ErrorPtr IsValidValue(std::string_view text) const;

 private:
  friend class Group;
  friend class Parser;
  Group* group_ = nullptr;
  std::string fieldName_;
  Tag tag_;
  std::unique_ptr<ValueHandle> value_;

  bool isSet_ = false;
  bool isSetDefault_ = false;
  bool preventDefault_ = false;
  bool clearReferenceBeforeSet_ = true;
  std::string defaultLiteral_;
};

// One positional argument of a command.
class Arg {
 public:
  std::string Name;
  std::string Description;
  int Required = -1;         // minimum number of values; -1: not given
  int RequiredMaximum = -1;  // maximum number of values; -1: not given

  // The argument takes all remaining words (its field is a list).
  [[nodiscard]] bool IsRemaining() const { return value_->IsContainerValue(); }
  [[nodiscard]] ValueHandle& Value() const { return *value_; }
  [[nodiscard]] const Tag& TagOf() const { return tag_; }

 private:
  friend class Command;
  std::unique_ptr<ValueHandle> value_;
  Tag tag_;
};

// A set of options with a title; groups nest.
class Group {
 public:
  using Parent = std::variant<std::monostate, Parser*, Command*, Group*>;

  Group(std::string shortDescription, std::string longDescription, RecordRef data);
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

  std::string ShortDescription;
  std::string LongDescription;
  std::string Namespace;
  std::string EnvNamespace;
  bool Hidden = false;

  // Adds a sub-group scanned from a group record. Nothing is attached on failure.
  [[nodiscard]] base::Result<Group*> AddGroup(std::string shortDescription, std::string longDescription,
                                              RecordRef data);

  [[nodiscard]] const std::vector<std::unique_ptr<Option>>& Options() const { return options_; }
  [[nodiscard]] const std::vector<std::unique_ptr<Group>>& Groups() const { return groups_; }
  [[nodiscard]] bool IsBuiltinHelp() const { return isBuiltinHelp_; }
  [[nodiscard]] RecordRef Data() const { return data_; }
  [[nodiscard]] const Parent& ParentOf() const { return parent_; }

  // This group, then every sub-group recursively (pre-order).
  void EachGroup(const std::function<void(Group&)>& visit);
  // Not hidden and holding a visible option with a name.
  [[nodiscard]] bool ShowInHelp() const;
  // The parser at the top of the parent chain, or null.
  [[nodiscard]] Parser* ParserOf() const;

 private:
  friend class Command;
  friend class Option;
  friend class Parser;
  using Handler = std::function<base::Result<bool>(RecordRef record, const FieldInfo& field)>;

  [[nodiscard]] base::ErrorPtr scanType(const Handler& handler);
  [[nodiscard]] base::Result<bool> scanStruct(RecordRef record, const FieldInfo* field, const Handler& handler);
  [[nodiscard]] base::ErrorPtr scanOption(void* instance, const FieldInfo& field, const Tag& tag);
  [[nodiscard]] base::Result<bool> scanSubGroupHandler(RecordRef record, const FieldInfo& field);
  [[nodiscard]] base::ErrorPtr checkForDuplicateFlags();
  // The next group up the parent chain (a command's own group for a command).
  [[nodiscard]] const Group* parentGroup() const;

  Parent parent_;
  std::vector<std::unique_ptr<Option>> options_;
  std::vector<std::unique_ptr<Group>> groups_;
  bool isBuiltinHelp_ = false;
  RecordRef data_;
};

// The handler of the parse's unknown options: the option name (without
// prefix and inline argument), the inline argument, the words not yet
// handled; returns the new list of words not yet handled.
using UnknownOptionFunc = std::function<base::Result<std::vector<std::string>>(
    const std::string& option, const std::optional<std::string>& argument, std::vector<std::string> args)>;

// The chosen command's record as a runnable command.
class Commander {
 public:
  explicit Commander(RecordRef record) : record_(record) {}
  [[nodiscard]] base::ErrorPtr Execute(const std::vector<std::string>& args) const {
    return record_.Type->Execute(record_.Instance, args);
  }
  [[nodiscard]] RecordRef Record() const { return record_; }
  // The record as R when it is one, else null.
  template <DeclaredRecord R>
  [[nodiscard]] R* As() const {
    return record_.Type == &RecordTypeOf<R>() ? static_cast<R*>(record_.Instance) : nullptr;
  }

 private:
  RecordRef record_;
};

// The root command or a sub-command.
class Command {
 public:
  Command(std::string name, std::unique_ptr<Group> group);
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  std::string Name;
  Command* Active = nullptr;  // chosen by the last parse
  bool SubcommandsOptional = false;
  std::vector<std::string> Aliases;
  bool ArgsRequired = false;

  // The command's own group: its options, its descriptions, its record.
  [[nodiscard]] Group& OwnGroup() const { return *group_; }

  // A sub-command scanned from a command record. Nothing is attached on failure.
  [[nodiscard]] base::Result<Command*> AddCommand(std::string name, std::string shortDescription,
                                                  std::string longDescription, RecordRef data);
  // A group scanned from a command record: its sub-commands and positional
  // arguments belong to this command.
  [[nodiscard]] base::Result<Group*> AddGroup(std::string shortDescription, std::string longDescription,
                                              RecordRef data);

  [[nodiscard]] const std::vector<std::unique_ptr<Command>>& Commands() const { return commands_; }
  [[nodiscard]] const std::vector<std::unique_ptr<Arg>>& Args() const { return args_; }
  [[nodiscard]] bool Hidden() const { return group_->Hidden; }
  [[nodiscard]] bool HasBuiltinHelpGroup() const { return hasBuiltinHelpGroup_; }

  // The first sub-command whose name or alias is word (exactly).
  [[nodiscard]] Command* Find(std::string_view word) const;
  // Visits this command, then the sub-commands (recursively when recurse).
  void EachCommand(const std::function<void(Command&)>& visit, bool recurse);
  // Every option of the tree: commands depth first, groups in pre-order.
  void EachOption(const std::function<void(Command&, Group&, Option&)>& visit);
  // The groups of this command, then of Active, down the chosen chain.
  void EachActiveGroup(const std::function<void(Command&, Group&)>& visit);
  [[nodiscard]] std::vector<Command*> VisibleCommands() const;
  [[nodiscard]] std::vector<Command*> SortedVisibleCommands() const;
  // Some group other than a built-in help group has a visible named option.
  [[nodiscard]] bool HasHelpOptions() const;
  // The command whose own group holds this command, or null for the root.
  [[nodiscard]] Command* ParentCommand() const;

  // The name tables of a parse in this command.
  struct Lookup {
    std::map<std::string, Option*> shortNames;
    std::map<std::string, Option*> longNames;
    std::map<std::string, Command*> commands;
  };
  [[nodiscard]] Lookup MakeLookup();

  // Adds the built-in help group here and in every sub-command without one.
  void AddHelpGroups(const std::function<base::ErrorPtr()>& showHelp);

 private:
  friend class Parser;
  friend class Group;
  [[nodiscard]] base::Result<bool> scanSubcommandHandler(Group& group, RecordRef record, const FieldInfo& field);
  [[nodiscard]] Group::Handler subcommandHandler(Group& group);
  [[nodiscard]] base::ErrorPtr scanPositional(RecordRef record, const Tag& fieldTag);

  std::unique_ptr<Group> group_;
  std::vector<std::unique_ptr<Command>> commands_;
  std::vector<std::unique_ptr<Arg>> args_;
  bool hasBuiltinHelpGroup_ = false;
  std::vector<std::shared_ptr<void>> helpRecords_;
};

// Parse options (bits).
enum ParserOptions : uint32_t {
  None = 0,
  HelpFlag = 2,
  PassDoubleDash = 4,
  IgnoreUnknown = 8,
  PrintErrors = 16,
  PassAfterNonOption = 32,
  Default = HelpFlag | PassDoubleDash | PrintErrors,
};

// The console width of a file descriptor's terminal, 80 when it is none.
[[nodiscard]] int TerminalColumnsOf(int fd);
// The console width of standard output.
[[nodiscard]] int GetTerminalColumns();

// Wraps text to width (raised to 10) bytes per line; continuation lines
// start with prefix. No line break after the last line.
[[nodiscard]] std::string WrapText(std::string_view text, int width, std::string_view prefix);

// The parser: owns the command tree.
class Parser {
 public:
  explicit Parser(std::string name = "", uint32_t options = Default);
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // The root command; its name is the program name on the help page.
  [[nodiscard]] Command& Root() const { return *root_; }

  std::string Usage;
  uint32_t Options = Default;
  std::string NamespaceDelimiter = ".";
  std::string EnvNamespaceDelimiter = "_";
  UnknownOptionFunc UnknownOptionHandler;
  // Receives the chosen command after a successful parse (null when its
  // record has no Execute; the pointer is valid during the call only) and
  // the positional words no declared argument took. Without a handler the
  // record's Execute runs.
  std::function<base::ErrorPtr(Commander* command, const std::vector<std::string>& args)> CommandHandler;
  // The width of the help page; the terminal of standard output by default.
  std::function<int()> TerminalColumns = GetTerminalColumns;

  // Shortcuts of the root command.
  [[nodiscard]] base::Result<Group*> AddGroup(std::string shortDescription, std::string longDescription,
                                              RecordRef data) {
    return root_->AddGroup(std::move(shortDescription), std::move(longDescription), data);
  }
  [[nodiscard]] base::Result<Command*> AddCommand(std::string name, std::string shortDescription,
                                                  std::string longDescription, RecordRef data) {
    return root_->AddCommand(std::move(name), std::move(shortDescription), std::move(longDescription), data);
  }

  // Parses the words after the program name: the remaining positional
  // words on success; with a failure, the words from where the parse stopped.
  [[nodiscard]] base::Result<std::vector<std::string>> ParseArgs(const std::vector<std::string>& args);

  // The help page of the chosen command chain, optionally with the options
  // of a default command; nothing when out is null.
  void WriteHelpWithDefaultCommand(std::ostream* out, Command* defaultCommand);
  void WriteHelp(std::ostream* out) { WriteHelpWithDefaultCommand(out, nullptr); }
  [[nodiscard]] std::string HelpText(Command* defaultCommand = nullptr);

 private:
  struct ParseState;
  [[nodiscard]] base::ErrorPtr showBuiltinHelp();
  [[nodiscard]] base::ErrorPtr printError(base::ErrorPtr err) const;
  [[nodiscard]] base::ErrorPtr parseLong(ParseState& s, const std::string& name,
                                         const std::optional<std::string>& argument);
  [[nodiscard]] base::ErrorPtr parseShort(ParseState& s, const std::string& name, std::optional<std::string> argument);
  [[nodiscard]] base::ErrorPtr parseOption(ParseState& s, Option& option, bool canarg,
                                           const std::optional<std::string>& argument);
  [[nodiscard]] base::ErrorPtr parseNonOption(ParseState& s);
  [[nodiscard]] base::ErrorPtr addArgs(ParseState& s, const std::vector<std::string>& words);
  [[nodiscard]] base::ErrorPtr checkRequired(ParseState& s);
  [[nodiscard]] base::ErrorPtr estimateCommand(ParseState& s);
  void fillParseState(ParseState& s, Command& command);

  std::unique_ptr<Command> root_;
};

// The edit distance of two texts, counted in bytes.
[[nodiscard]] int Levenshtein(std::string_view a, std::string_view b);

}  // namespace quillmark::optionparser
