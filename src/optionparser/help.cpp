// The help page, written from the command tree after a parse.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>

#include "base/format.h"
#include "base/strconv.h"
#include "optionparser/optionparser.h"

namespace quillmark::optionparser {

namespace {

constexpr int kPaddingBeforeOption = 2;
constexpr int kDistanceBetweenOptionAndDescription = 2;
constexpr std::string_view kShortOptDelimiter = "-";
constexpr std::string_view kLongOptDelimiter = "--";
constexpr std::string_view kNameArgDelimiter = "=";

// Counts characters, not bytes, so a two-byte letter takes one column in the measurements. A step
// of at least 1 guarantees that the loop ends even if the decoder reports size 0.
int runeCount(std::string_view s) {
  int n = 0;
  while (!s.empty()) {
    auto r = base::DecodeRuneInString(s);
    s.remove_prefix(static_cast<size_t>(std::max(1, r.size)));
    n++;
  }
  return n;
}

// The result is a view into the caller's text, so that text must outlive it. Text of nothing but
// white space gives an empty view.
std::string_view trimSpace(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(kSpace);
  return s.substr(first, last - first + 1);
}

// {"info", "debug"} gives "[info|debug]". An empty list would give "[]", which is why callers test
// for choices first.
std::string choicesText(const std::vector<std::string>& choices) {
  std::string out = "[";
  for (size_t i = 0; i < choices.size(); i++) {
    if (i > 0) out += "|";
    out += choices[i];
  }
  return out + "]";
}

bool showOptionInHelp(const Option& o) { return !o.Hidden && (o.ShortName != 0 || !o.LongName.empty()); }

// Measurements shared by the two passes of HelpText: the first pass widens them over the chosen
// command chain, the second reads them while writing. The indent flag belongs to the second pass
// and has no part in descriptionStart, so the description column stays the same for root and
// command options.
struct AlignmentInfo {
  int maxLongLen = 0;
  bool hasShort = false;
  bool hasValueName = false;
  int terminalColumns = 80;
  bool indent = false;

  void updateLen(int length, bool indented) {
    // The same 4 columns that writeOption adds in front of an indented option.
    if (indented) length += 4;
    maxLongLen = std::max(maxLongLen, length);
  }

  // The column where descriptions start. The term for a long name covers
  // ", ", the long prefix and the name-argument delimiter.
  [[nodiscard]] int descriptionStart() const {
    // Worked example: "log-file" with value name "FILE" measures 12. That gives 12 + 2 + 2 = 16,
    // then 18 with short names present, 23 with the long-name term and 26 with value names. The
    // option itself ends at column 21, so five spaces follow it.
    int start = maxLongLen + kPaddingBeforeOption + kDistanceBetweenOptionAndDescription;
    if (hasShort) start += 2;
    if (maxLongLen > 0) start += 2 + int(kLongOptDelimiter.size()) + int(kNameArgDelimiter.size());
    if (hasValueName) start += 3;
    return start;
  }
};

// " [a] [b...]" or " a b..." when the arguments are required; "" for none.
std::string argsText(const Command& command) {
  std::string out;
  for (const auto& arg : command.Args()) {
    std::string name = arg->Name;
    if (arg->IsRemaining()) name += "...";
    out += " ";
    out += command.ArgsRequired ? name : "[" + name + "]";
  }
  return out;
}

// Appends one option line: padding, names, argument, then the description moved to the shared
// column and wrapped there. An option without a description ends right after its names.
void writeOption(std::string& out, const Option& option, const AlignmentInfo& info) {
  if (option.Hidden) return;
  std::string line(size_t(kPaddingBeforeOption + (info.indent ? 4 : 0)), ' ');
  if (option.ShortName != 0) {
    line += kShortOptDelimiter;
    base::AppendRune(line, option.ShortName);
  } else if (info.hasShort) {
    // Two spaces stand in for "-x", and the two further down for ", ", so that long names line up
    // whether or not an option has a short name.
    line += "  ";
  }
  if (!option.LongName.empty()) {
    if (option.ShortName != 0) {
      line += ", ";
    } else if (info.hasShort) {
      line += "  ";
    }
    line += kLongOptDelimiter;
    line += option.LongNameWithNamespace();
  }
  if (option.CanArgument()) {
    line += kNameArgDelimiter;
    line += option.ValueName;
    if (!option.Choices.empty()) line += choicesText(option.Choices);
  }
  const int written = int(line.size());
  out += line;
  if (!option.Description.empty()) {
    const int start = info.descriptionStart();
    // When the names already reach past the column, one space still separates them from the
    // description.
    out += std::string(size_t(start - written >= 0 ? start - written : 1), ' ');
    std::string def;
    if (!option.DefaultMask.empty()) {
      // A mask of "-" suppresses the default, another mask replaces it, and an empty mask lets the
      // real default literal show.
      if (option.DefaultMask != "-") def = option.DefaultMask;
    } else {
      def = option.DefaultLiteral();
    }
    std::string env;
    if (std::string key = option.EnvKeyWithNamespace(); !key.empty()) env = " [$" + key + "]";
    std::string description =
        def.empty() ? option.Description + env : base::Format("%s (default: %v)%s", option.Description, def, env);
    // Names that run past the column shorten the room for the text. With 80 columns, start 26 and
    // 30 bytes written, the overflow is 4 and the wrap width 50. The reduced width holds for the
    // continuation lines too.
    const int overflow = written > start ? written - start : 0;
    out += WrapText(description, info.terminalColumns - start - overflow, std::string(size_t(start), ' '));
  }
  out += "\n";
}

}  // namespace

int TerminalColumnsOf(int fd) {
  struct winsize size {};
  // The request fails for files and pipes; a terminal that reports zero columns is treated the
  // same way.
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

int GetTerminalColumns() { return TerminalColumnsOf(STDOUT_FILENO); }

// Splits the text at its line breaks, trims each piece and wraps it by itself, so paragraphs of
// the source survive. Text that ends with a line break yields a last empty piece, and the result
// then ends with a line break as well.
std::string WrapText(std::string_view text, int width, std::string_view prefix) {
  // The minimum of 10 also keeps the hyphen cut below at a positive position, so that each cut
  // shortens the line.
  const size_t l = static_cast<size_t>(std::max(width, 10));
  std::string out;
  size_t begin = 0;
  while (true) {
    size_t end = text.find('\n', begin);
    std::string_view line = trimSpace(text.substr(begin, end == std::string_view::npos ? end : end - begin));
    std::string wrapped;
    while (line.size() > l) {
      // The line is trimmed, so a space found here is never at position 0 and the loop advances.
      // With width 10, "alpha beta gamma" is searched within "alpha beta": the last space is at 5,
      // so "alpha" is cut off and "beta gamma" remains.
      auto pos = line.substr(0, l).rfind(' ');
      std::string suffix;
      if (pos == std::string_view::npos) {
        // No space to break at: 9 bytes plus the hyphen fill a width of 10, and the rest starts
        // with the next byte, so nothing is lost.
        pos = l - 1;
        suffix = "-";
      }
      if (!wrapped.empty()) wrapped += "\n" + std::string(prefix);
      wrapped += std::string(trimSpace(line.substr(0, pos))) + suffix;
      line = trimSpace(line.substr(pos));
    }
    if (!line.empty()) {
      if (!wrapped.empty()) wrapped += "\n" + std::string(prefix);
      wrapped += line;
    }
    // Empty source lines before the first text give nothing; later ones
    // give empty lines without the prefix.
    if (!out.empty()) {
      out += "\n";
      if (!wrapped.empty()) out += prefix;
    }
    out += wrapped;
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  return out;
}

// Works in two passes over the chosen chain: the first measures names to fix the description
// column, the second writes usage, options, arguments and the commands available next. The options
// of defaultCommand are written but not measured, so a longer name there falls back to the
// one-space gap in writeOption.
std::string Parser::HelpText(Command* defaultCommand) {
  AlignmentInfo info;
  info.terminalColumns = TerminalColumns ? TerminalColumns() : 80;
  // A width function may report 0 or less; such a width would leave no room for the descriptions.
  if (info.terminalColumns <= 0) info.terminalColumns = 80;
  Command* const root = root_.get();
  root->EachActiveGroup([&](Command& c, Group& g) {
    if (!g.ShowInHelp()) return;
    const bool indented = &c != root;
    // Positional names are measured too, because their descriptions start at the same column as
    // those of the options.
    for (const auto& arg : c.Args()) info.updateLen(runeCount(arg->Name), indented);
    for (const auto& o : g.Options()) {
      if (!showOptionInHelp(*o)) continue;
      if (o->ShortName != 0) info.hasShort = true;
      if (!o->ValueName.empty()) info.hasValueName = true;
      // Must contain the same parts that writeOption prints; the dashes and "=" are left out
      // because descriptionStart adds them.
      std::string measured = o->LongNameWithNamespace() + o->ValueName;
      if (!o->Choices.empty()) measured += choicesText(o->Choices);
      info.updateLen(runeCount(measured), indented);
    }
  });

  // The deepest chosen command decides which long description and which sub-commands appear.
  Command* current = root;
  while (current->Active != nullptr) current = current->Active;

  std::string out;
  // Without a program name both the usage line and the long description are left out.
  if (!root->Name.empty()) {
    out += "Usage:\n ";
    for (Command* c = root; c != nullptr; c = c->Active) {
      std::string usage;
      if (c == root) {
        // An empty Usage becomes "[OPTIONS]" only when built-in help is on; otherwise nothing
        // follows the name.
        usage = Usage.empty() && (Options & HelpFlag) != 0 ? "[OPTIONS]" : Usage;
      } else if (RecordRef data = c->OwnGroup().Data(); data.Type != nullptr && data.Type->Usage != nullptr) {
        usage = data.Type->Usage(data.Instance);
      } else if (c->HasHelpOptions()) {
        usage = base::Format("[%s-OPTIONS]", c->Name);
      }
      out += " " + c->Name;
      if (!usage.empty()) out += " " + usage;
      out += argsText(*c);
      // Sub-commands are named at the end of the chain alone. Up to three visible ones appear as
      // "<a | b | c>"; from four on the word "command" replaces them. Square brackets mark the
      // choice as optional.
      if (c->Active == nullptr && !c->Commands().empty()) {
        const bool optional = c->SubcommandsOptional;
        out += optional ? " [" : " <";
        if (c->VisibleCommands().size() > 3) {
          out += "command";
        } else {
          std::string names;
          for (const Command* sub : c->SortedVisibleCommands()) {
            if (!names.empty()) names += " | ";
            names += sub->Name;
          }
          out += names;
        }
        out += optional ? "]" : ">";
      }
    }
    out += "\n";
    if (defaultCommand != nullptr) {
      out += base::Format("  %s [%s-OPTIONS]", root->Name, defaultCommand->Name) + argsText(*defaultCommand) + "\n";
    }
    if (!current->OwnGroup().LongDescription.empty()) {
      out += "\n" + WrapText(current->OwnGroup().LongDescription, info.terminalColumns, "") + "\n";
    }
  }

  const int start = info.descriptionStart();
  // Writes the options of one command and then its described arguments. Both headings wait for
  // something to print, so a command with neither adds nothing to the page.
  auto writeCommand = [&](Command& c) {
    bool printCommand = &c != root;
    c.OwnGroup().EachGroup([&](Group& g) {
      // Returning skips this group's own options; EachGroup still goes on to its sub-groups.
      // Built-in help options are listed for the root and left out for sub-commands, where they
      // would repeat.
      if (g.Hidden || (g.IsBuiltinHelp() && &c != root)) return;
      bool first = true;
      for (const auto& o : g.Options()) {
        if (!showOptionInHelp(*o)) continue;
        if (printCommand) {
          out += base::Format("\n[%s command options]\n", c.Name);
          // Never reset, which works because the root, the one command without indentation, is
          // written first.
          info.indent = true;
          printCommand = false;
        }
        // Options held directly by the current command get no group title.
        if (first && &g != &current->OwnGroup()) {
          out += "\n";
          if (info.indent) out += "    ";
          out += g.ShortDescription + ":\n";
          first = false;
        }
        writeOption(out, *o, info);
      }
    });
    std::vector<const Arg*> args;
    for (const auto& arg : c.Args()) {
      if (!arg->Description.empty()) args.push_back(arg.get());
    }
    if (args.empty()) return;
    out += &c == root ? std::string("\nArguments:\n") : base::Format("\n[%s command arguments]\n", c.Name);
    for (const Arg* arg : args) {
      std::string prefix = "  " + arg->Name + ":";
      out += prefix;
      const int padding = start - int(prefix.size());
      out += std::string(size_t(padding >= 0 ? padding : 1), ' ');
      out += WrapText(arg->Description, info.terminalColumns - start - 1, std::string(size_t(start), ' '));
      out += "\n";
    }
  };
  // Keep the root first: writeCommand switches indentation on for good at the first sub-command
  // with visible options.
  for (Command* c = root; c != nullptr; c = c->Active) writeCommand(*c);
  if (defaultCommand != nullptr) writeCommand(*defaultCommand);

  auto commands = current->SortedVisibleCommands();
  if (!commands.empty()) {
    size_t maxNameLength = 0;
    for (const Command* c : commands) maxNameLength = std::max(maxNameLength, c->Name.size());
    out += "\nAvailable commands:\n";
    for (const Command* c : commands) {
      out += "  " + c->Name;
      if (!c->OwnGroup().ShortDescription.empty()) {
        // Pads to the longest name plus two spaces: next to "unit-tests" (10), "update" (6) gets 4
        // + 2. Aliases are printed only beside a description.
        out += std::string(maxNameLength - c->Name.size(), ' ') + "  " + c->OwnGroup().ShortDescription;
        if (!c->Aliases.empty()) {
          std::string aliases;
          for (const auto& a : c->Aliases) aliases += (aliases.empty() ? "" : ", ") + a;
          out += " (aliases: " + aliases + ")";
        }
      }
      out += "\n";
    }
  }
  return out;
}

void Parser::WriteHelpWithDefaultCommand(std::ostream* out, Command* defaultCommand) {
  if (out == nullptr) return;
  *out << HelpText(defaultCommand) << std::flush;
}

}  // namespace quillmark::optionparser
