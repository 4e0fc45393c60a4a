// The parse of argument words into the declared records.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iostream>

#include "base/format.h"
#include "base/strconv.h"
#include "optionparser/convert.h"
#include "optionparser/optionparser.h"

namespace quillmark::optionparser {

namespace {

// Only the dash styles are options; "-", "--", "---x" and words beginning
// with "/" are not.
bool argumentIsOption(std::string_view word) {
  // A negative number such as "-5" passes this test too, so it is read as a short option unless
  // parseOption takes it as the value of the option before it.
  if (word.size() >= 2 && word[0] == '-' && word[1] != '-') return true;
  return word.size() >= 3 && word[0] == '-' && word[1] == '-' && word[2] != '-';
}

// Joins all items but the last, which the callers add themselves after "and" or "or": {a, b, c}
// with ", " gives "a, b". One item or none gives an empty string.
std::string joinLast(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i + 1 < items.size(); i++) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

// Tells errors that already carry an ErrorType from plain ones, which still need marshalError. A
// null pointer gives false.
bool isParserError(const base::ErrorPtr& err) { return std::dynamic_pointer_cast<const Error>(err) != nullptr; }

// A value that cannot be stored: the message names where it came from, the
// option's environment variable when the option took its value from there.
base::ErrorPtr marshalError(const Option& option, const base::ErrorPtr& err, bool fromEnvironment = false) {
  std::string message = fromEnvironment
                            ? base::Format("invalid value of the environment variable %s", option.EnvKeyWithNamespace())
                            : base::Format("invalid argument for flag `%s'", option.String());
  // A function option has no value type to name, so its message goes without the "expected" part.
  std::string expected = option.IsFunc() ? "" : option.Value().TypeName();
  if (!expected.empty()) message += " (expected " + expected + ")";
  return NewError(ErrorType::ErrMarshal, message + ": " + err->Message());
}

}  // namespace

// Edit distance over bytes, keeping one row of the table: after round i, row[j] is the distance
// between the first i bytes of a and the first j bytes of b. For "ad" and "add" the row goes from
// 0 1 2 3 to 1 0 1 2 to 2 1 0 1, and the last cell, 1, is the result.
int Levenshtein(std::string_view a, std::string_view b) {
  if (a.empty()) return static_cast<int>(b.size());
  if (b.empty()) return static_cast<int>(a.size());
  std::vector<int> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); j++) row[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); i++) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); j++) {
      // The old cell must be kept before it is overwritten, because it is the diagonal neighbour
      // of the next column.
      int above = row[j];
      int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// What one ParseArgs run carries along: arg is the word popped last, args the words still unread,
// retargs the words no option or positional took. The fields positional and lookup belong to the
// current command and are replaced when a subcommand is entered. The pointers do not own what they
// point to; the command tree does.
struct Parser::ParseState {
  std::string arg;
  std::deque<std::string> args;
  std::vector<std::string> retargs;
  std::deque<Arg*> positional;
  base::ErrorPtr err;
  Command* command = nullptr;
  Command::Lookup lookup;

  // Needs a non-empty args. The word stays in arg as well, because parseNonOption and the error
  // path of ParseArgs read it from there.
  std::string pop() {
    arg = std::move(args.front());
    args.pop_front();
    return arg;
  }
};

Parser::Parser(std::string name, uint32_t options)
    : Options(options), root_(std::make_unique<Command>(std::move(name), std::make_unique<Group>("", "", RecordRef{}))) {
  // The root group has the parser as its parent. This ends the upward walks in tree.cpp and lets
  // ParserOf find the delimiters, so the parser must stay at this address.
  root_->group_->parent_ = this;
}

// Makes command the current one. Unread words and retargs are kept, while the positionals and the
// option and command names are rebuilt for it.
void Parser::fillParseState(ParseState& s, Command& command) {
  s.positional.clear();
  for (auto& a : command.args_) s.positional.push_back(a.get());
  s.lookup = command.MakeLookup();
  s.command = &command;
}

// Reads the words one by one, then applies defaults, checks what is required and finally runs the
// chosen command; each stage but the required check is skipped once an error is stored. Success
// returns the words left over, failure the unprocessed words together with the error.
base::Result<std::vector<std::string>> Parser::ParseArgs(const std::vector<std::string>& args) {
  root_->EachOption([](Command&, Group&, Option& o) {
    o.clearReferenceBeforeSet_ = true;
    o.UpdateDefaultLiteral();
  });
  // Must come before fillParseState, which builds the lookup: help options added later would not
  // be found in it. A second ParseArgs run adds no second help group.
  if ((Options & HelpFlag) != 0) root_->AddHelpGroups([this] { return showBuiltinHelp(); });

  ParseState s;
  s.args.assign(args.begin(), args.end());
  fillParseState(s, *root_);

  while (!s.args.empty()) {
    std::string arg = s.pop();
    // The "--" itself is dropped and the words after it are taken as they are, even if they begin
    // with a dash. Without PassDoubleDash the word goes on as an ordinary non-option.
    if ((Options & PassDoubleDash) != 0 && arg == "--") {
      std::vector<std::string> rest(s.args.begin(), s.args.end());
      s.args.clear();
      (void)addArgs(s, rest);
      break;
    }
    if (!argumentIsOption(arg)) {
      // The first word that is neither an option nor a subcommand of the current command ends
      // option parsing: it and all later words go to addArgs unread.
      if ((Options & PassAfterNonOption) != 0 && s.lookup.commands.count(arg) == 0) {
        std::vector<std::string> rest{arg};
        rest.insert(rest.end(), s.args.begin(), s.args.end());
        s.args.clear();
        (void)addArgs(s, rest);
        break;
      }
      // The error only ends the loop here and is not stored. After an unknown command s.err is
      // still null, so the later stages run and estimateCommand can build the fuller message from
      // the word in retargs.
      if (parseNonOption(s) != nullptr) break;
      continue;
    }

    // Strip the prefix, then split off an inline argument at "=" (long
    // names anywhere, short names only right after their character).
    const bool isLong = arg.size() >= 2 && arg[1] == '-';
    std::string name = arg.substr(isLong ? 2 : 1);
    std::optional<std::string> argument;
    // "--size=3" gives size and "3", "-o=3" gives o and "3", but "-ab=3" is left whole for
    // parseShort. "--size=" gives an empty argument, which still counts as given.
    if (auto at = name.find('='); at != std::string::npos && (isLong || at == 1)) {
      argument = name.substr(at + 1);
      name.resize(at);
    }
    base::ErrorPtr err = isLong ? parseLong(s, name, argument) : parseShort(s, name, argument);
    if (err == nullptr) continue;
    auto parseErr = WrapError(err);
    const bool ignoreUnknown = (Options & IgnoreUnknown) != 0;
    // An unknown flag is the one error that can be forgiven, and only with IgnoreUnknown or a
    // handler; when both are present, IgnoreUnknown wins.
    if (parseErr->Type != ErrorType::ErrUnknownFlag || (!ignoreUnknown && !UnknownOptionHandler)) {
      s.err = parseErr;
      break;
    }
    if (ignoreUnknown) {
      (void)addArgs(s, {arg});
    } else {
      // The handler sees the unread words and returns the list that replaces them, so it can take
      // an argument of its own or put words back.
      auto r = UnknownOptionHandler(name, argument, std::vector<std::string>(s.args.begin(), s.args.end()));
      if (r.err) {
        s.err = r.err;
        break;
      }
      s.args.assign(r.value.begin(), r.value.end());
    }
  }

  if (s.err == nullptr) {
    // EachOption cannot be stopped early, so when several defaults fail the last failure is the
    // one reported. The environment variable is blamed if it has a key and is set at all, even to
    // an empty text.
    root_->EachOption([&](Command&, Group&, Option& o) {
      if (auto err = o.ClearDefault()) {
        const std::string key = o.EnvKeyWithNamespace();
        s.err = isParserError(err) ? err : marshalError(o, err, !key.empty() && std::getenv(key.c_str()) != nullptr);
      }
    });
    // Runs even after a failed default, and its error then replaces that one.
    if (auto err = checkRequired(s)) s.err = err;
  }

  if (s.err == nullptr) {
    Command& chosen = *s.command;
    // A command that needs a subcommand is not run itself: ending on it is an error, whatever
    // handler is set.
    if (!chosen.commands_.empty() && !chosen.SubcommandsOptional) {
      s.err = estimateCommand(s);
    } else {
      RecordRef record = chosen.group_->data_;
      const bool runnable = record.Type != nullptr && record.Type->Execute != nullptr;
      // A handler takes over the running completely. It gets a null commander when the record has
      // no Execute, and the commander lives only for the duration of this call.
      if (CommandHandler) {
        std::optional<Commander> commander;
        if (runnable) commander.emplace(record);
        s.err = CommandHandler(commander ? &*commander : nullptr, s.retargs);
      } else if (runnable) {
        s.err = record.Type->Execute(record.Instance, s.retargs);
      }
    }
  }

  if (s.err != nullptr) {
    std::vector<std::string> remaining;
    // s.arg is the word popped last, which is the value rather than the flag if parseOption had
    // taken one. A request for help does not return its own word.
    if (!IsErrorType(s.err, ErrorType::ErrHelp)) remaining.push_back(s.arg);
    remaining.insert(remaining.end(), s.args.begin(), s.args.end());
    return {std::move(remaining), printError(s.err)};
  }
  return std::move(s.retargs);
}

base::ErrorPtr Parser::parseLong(ParseState& s, const std::string& name, const std::optional<std::string>& argument) {
  if (auto it = s.lookup.longNames.find(name); it != s.lookup.longNames.end()) {
    Option& option = *it->second;
    // An option with an optional argument takes it only inline, so in "--color red" the word red
    // is not consumed.
    return parseOption(s, option, !option.OptionalArgument, argument);
  }
  return NewError(ErrorType::ErrUnknownFlag, base::Format("unknown flag `%s'", name));
}

// Handles one option with an attached value as well as a run of letters. With an o that takes an
// argument, "-ofile" becomes o with "file". If "-vofile" starts with a bool v, each letter is an
// option, and o fails for want of an argument unless its argument is optional.
base::ErrorPtr Parser::parseShort(ParseState& s, const std::string& name, std::optional<std::string> argument) {
  std::string names = name;
  if (!argument.has_value()) {
    // -ovalue: the rest of the word is the argument of o when o takes one.
    auto first = base::DecodeRuneInString(names);
    if (static_cast<size_t>(first.size) < names.size()) {
      std::string firstName = names.substr(0, static_cast<size_t>(first.size));
      if (auto it = s.lookup.shortNames.find(firstName); it != s.lookup.shortNames.end() && it->second->CanArgument()) {
        argument = names.substr(static_cast<size_t>(first.size));
        names = firstName;
      }
    }
  }
  std::string_view rest = names;
  while (!rest.empty()) {
    auto r = base::DecodeRuneInString(rest);
    // At least one byte is removed in each round, so the loop ends whatever size the decoder
    // reports.
    const size_t size = std::max(1, r.size);
    std::string shortName(rest.substr(0, size));
    rest.remove_prefix(size);
    auto it = s.lookup.shortNames.find(shortName);
    if (it == s.lookup.shortNames.end()) {
      return NewError(ErrorType::ErrUnknownFlag, base::Format("unknown flag `%s'", shortName));
    }
    Option& option = *it->second;
    // Only the last one can take the next word, and only when its argument is not optional.
    const bool canarg = rest.empty() && !option.OptionalArgument;
    if (auto err = parseOption(s, option, canarg, argument)) return err;
    // The inline argument belongs to the first name and must not reach a later one.
    argument.reset();
  }
  return nullptr;
}

// Chooses between four cases: an option without argument, a value given inline or as the next
// word, an optional argument left out, and a missing argument. Whatever error comes out is an
// Error with a type.
base::ErrorPtr Parser::parseOption(ParseState& s, Option& option, bool canarg,
                                   const std::optional<std::string>& argument) {
  base::ErrorPtr err;
  if (!option.CanArgument()) {
    if (argument.has_value()) {
      return NewError(ErrorType::ErrNoArgumentForBool,
                      base::Format("bool flag `%s' cannot have an argument", option.String()));
    }
    err = option.Set(nullptr);
  } else if (argument.has_value() || (canarg && !s.args.empty())) {
    std::string value;
    if (argument.has_value()) {
      value = *argument;
    } else {
      value = s.pop();
      // These two checks apply to a value taken from the next word. An inline value skips them, so
      // "--size=--" hands over "--" even with PassDoubleDash.
      if (auto invalid = option.IsValidValue(value)) {
        return NewError(ErrorType::ErrExpectedArgument, invalid->Message());
      }
      if ((Options & PassDoubleDash) != 0 && value == "--") {
        return NewError(ErrorType::ErrExpectedArgument,
                        base::Format("expected argument for flag `%s', but got double dash `--'", option.String()));
      }
    }
    // A value in quotes is unquoted unless the field's tag says unquote:"false". Broken quoting is
    // an error and the option is not set.
    if (option.TagOf().Get("unquote") != "false") {
      auto unquoted = UnquoteIfPossible(value);
      if (unquoted.err) {
        err = unquoted.err;
      } else {
        value = std::move(unquoted.value);
      }
    }
    if (err == nullptr) err = option.Set(&value);
  } else if (option.OptionalArgument) {
    // The old value is emptied first, then each optional-value entry of the tag is set in order,
    // up to the first failure.
    option.EmptyValue();
    for (const auto& v : option.OptionalValue) {
      if ((err = option.Set(&v))) break;
    }
  } else {
    err = NewError(ErrorType::ErrExpectedArgument, base::Format("expected argument for flag `%s'", option.String()));
  }
  // Errors with a type pass unchanged, so that ParseArgs can still recognise ErrHelp or
  // ErrUnknownFlag. Plain ones become ErrMarshal and name the flag.
  if (err != nullptr && !isParserError(err)) err = marshalError(option, err);
  return err;
}

// Open positionals come first, then a subcommand name, then the leftover words. A subcommand is
// therefore recognised only after the command's positionals are filled, and no longer once a word
// is in retargs.
base::ErrorPtr Parser::parseNonOption(ParseState& s) {
  if (!s.positional.empty()) return addArgs(s, {s.arg});
  Command& command = *s.command;
  if (!command.commands_.empty() && s.retargs.empty()) {
    if (auto it = s.lookup.commands.find(s.arg); it != s.lookup.commands.end()) {
      // Active links the commands chosen so far into the chain that EachActiveGroup follows.
      command.Active = it->second;
      fillParseState(s, *it->second);
      return nullptr;
    }
    if (!command.SubcommandsOptional) {
      (void)addArgs(s, {s.arg});
      return NewError(ErrorType::ErrUnknownCommand, base::Format("Unknown command `%s'", s.arg));
    }
  }
  return addArgs(s, {s.arg});
}

// Fills the open positionals in order and appends what is left to retargs. With the positionals A
// and a remaining B, the words x y z give A = x and B = y, z. A failed conversion is also stored
// in s.err, which is why some callers drop the result.
base::ErrorPtr Parser::addArgs(ParseState& s, const std::vector<std::string>& words) {
  size_t i = 0;
  for (; !s.positional.empty() && i < words.size(); i++) {
    Arg& arg = *s.positional.front();
    if (auto err = arg.Value().Convert(words[i], arg.TagOf())) {
      s.err = err;
      return err;
    }
    // A remaining argument stays at the front and takes every later word, so positionals declared
    // after it are not reached.
    if (!arg.IsRemaining()) s.positional.pop_front();
  }
  s.retargs.insert(s.retargs.end(), words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
  return nullptr;
}

// Looks at flags first and reports positionals only when no flag is missing. Options of commands
// that were not chosen do not count.
base::ErrorPtr Parser::checkRequired(ParseState& s) {
  std::vector<std::string> names;
  root_->EachActiveGroup([&](Command&, Group& g) {
    for (const auto& o : g.Options()) {
      if (o->Required && !o->IsSet()) names.push_back("`" + o->String() + "'");
    }
  });
  if (!names.empty()) {
    std::sort(names.begin(), names.end());
    if (names.size() == 1) {
      return NewError(ErrorType::ErrRequired, base::Format("the required flag %s was not specified", names[0]));
    }
    return NewError(ErrorType::ErrRequired, base::Format("the required flags %s and %s were not specified",
                                                         joinLast(names, ", "), names.back()));
  }

  std::vector<std::string> args;
  // Filled positionals have been popped, so a plain one found here is missing. A remaining one is
  // still here even when it got words, hence the count below. The value -1 means that no limit was
  // declared.
  for (const Arg* arg : s.positional) {
    const bool considered = (!arg->IsRemaining() && s.command->ArgsRequired) || arg->Required != -1 ||
                            arg->RequiredMaximum != -1;
    if (!considered) continue;
    if (!arg->IsRemaining()) {
      args.push_back("`" + arg->Name + "`");
      continue;
    }
    const auto count = static_cast<long long>(arg->Value().Length());
    if (count < arg->Required) {
      std::string arguments =
          arg->Required > 1 ? base::Format("arguments, but got only %d", count) : std::string("argument");
      args.push_back(base::Format("`%s (at least %d %s)`", arg->Name, arg->Required, arguments));
    } else if (arg->RequiredMaximum != -1 && count > arg->RequiredMaximum) {
      if (arg->RequiredMaximum == 0) {
        args.push_back("`" + arg->Name + " (zero arguments)`");
      } else {
        std::string arguments =
            arg->RequiredMaximum > 1 ? base::Format("arguments, but got %d", count) : std::string("argument");
        args.push_back(base::Format("`%s (at most %d %s)`", arg->Name, arg->RequiredMaximum, arguments));
      }
    }
  }
  if (args.empty()) return nullptr;
  if (args.size() == 1) {
    return NewError(ErrorType::ErrRequired, base::Format("the required argument %s was not provided", args[0]));
  }
  return NewError(ErrorType::ErrRequired, base::Format("the required arguments %s and %s were not provided",
                                                       joinLast(args, ", "), args.back()));
}

// Explains why the current command cannot stand alone: a leftover word is an unknown command, no
// word means that one is required. Hidden commands and aliases are not suggested.
base::ErrorPtr Parser::estimateCommand(ParseState& s) {
  std::vector<std::string> names;
  for (const Command* c : s.command->SortedVisibleCommands()) names.push_back(c->Name);
  if (!s.retargs.empty()) {
    const std::string& word = s.retargs.front();
    std::string message = base::Format("Unknown command `%s'", word);
    if (!names.empty()) {
      // The first name with the smallest distance.
      size_t best = 0;
      int distance = Levenshtein(word, names[0]);
      for (size_t i = 1; i < names.size(); i++) {
        int d = Levenshtein(word, names[i]);
        if (d < distance) {
          best = i;
          distance = d;
        }
      }
      const std::string& closest = names[best];
      // A name is suggested when fewer than half its bytes would have to change: "ad" is 1 away
      // from "add", and 1/3 is below 0.5. The test for an empty name avoids a division by zero.
      if (!closest.empty() && static_cast<float>(distance) / static_cast<float>(closest.size()) < 0.5F) {
        message = base::Format("%s, did you mean `%s'?", message, closest);
      } else if (names.size() == 1) {
        message = base::Format("%s. You should use the %s command", message, names[0]);
      } else {
        message = base::Format("%s. Please specify one command of: %s or %s", message, joinLast(names, ", "),
                               names.back());
      }
    }
    return NewError(ErrorType::ErrUnknownCommand, message);
  }
  std::string message;
  if (names.size() == 1) {
    message = base::Format("Please specify the %s command", names[0]);
  } else if (names.size() > 1) {
    message = base::Format("Please specify one command of: %s or %s", joinLast(names, ", "), names.back());
  }
  return NewError(ErrorType::ErrCommandRequired, message);
}

// Help travels as an error: the text is the message of an ErrHelp, which stops the parse and is
// printed by printError.
base::ErrorPtr Parser::showBuiltinHelp() { return NewError(ErrorType::ErrHelp, HelpText(nullptr)); }

// Help goes to standard output and other errors to standard error. The error is returned in either
// case, printed or not.
base::ErrorPtr Parser::printError(base::ErrorPtr err) const {
  if ((Options & PrintErrors) == 0 || err == nullptr) return err;
  if (IsErrorType(err, ErrorType::ErrHelp)) {
    std::cout << err->Message() << '\n' << std::flush;
  } else {
    std::cerr << err->Message() << '\n' << std::flush;
  }
  return err;
}

}  // namespace quillmark::optionparser
