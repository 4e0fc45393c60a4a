// The command tree: scanning declared records into commands, groups,
// options and positional arguments; names, lookups and traversals.
#include <algorithm>
#include <cstdlib>

#include "base/format.h"
#include "base/strconv.h"
#include "optionparser/convert.h"
#include "optionparser/optionparser.h"

namespace quillmark::optionparser {

namespace {

// Also gives the key of the short name maps, so it must produce the same bytes that parseShort
// cuts out of an argument word.
std::string runeText(char32_t r) {
  std::string out;
  base::AppendRune(out, r);
  return out;
}

// The record of the built-in help options.
struct HelpOptions {
  std::function<base::ErrorPtr()> ShowHelp;

  static const FieldList& Fields() {
    static const FieldList fields = {
        Field("ShowHelp", R"(short:"h" long:"help" description:"Show this help message.")", &HelpOptions::ShowHelp),
    };
    return fields;
  }
};

// A positional field's required key: "N", "N-M" or empty.
void parseRequired(const std::string& text, int& minimum, int& maximum) {
  minimum = -1;
  maximum = -1;
  if (text.empty()) return;
  auto number = [](std::string_view s, int otherwise) {
    auto r = base::ParseInt(s, 10, 32);
    return r.ok() ? static_cast<int>(r.value) : otherwise;
  };
  auto dash = text.find('-');
  if (dash == std::string::npos) {
    minimum = number(text, 1);
    return;
  }
  minimum = number(std::string_view(text).substr(0, dash), 1);
  maximum = number(std::string_view(text).substr(dash + 1), -1);
}

}  // namespace

// ---- Option: names ----

namespace {

// The name with the namespaces of the option's groups in front, outermost
// first, joined by the parser's delimiter (chosen by delimiter()).
template <class NamespaceOf, class DelimiterOf>
std::string withNamespace(const Group* group, std::string name, NamespaceOf namespaceOf, DelimiterOf delimiterOf) {
  // Stays empty when the group is not yet connected to a parser.
  std::string delimiter;
  if (const Parser* parser = group->ParserOf()) delimiter = delimiterOf(*parser);
  for (const Group* g = group; g != nullptr;) {
    const std::string& ns = namespaceOf(*g);
    // The walk goes from the inner group outwards and puts each namespace in front: port in group
    // db inside group main becomes "main.db.port" with the delimiter ".". Groups without a
    // namespace add nothing.
    if (!ns.empty()) name = ns + delimiter + name;
    if (auto* const* p = std::get_if<Group*>(&g->ParentOf())) {
      g = *p;
    } else if (auto* const* c = std::get_if<Command*>(&g->ParentOf())) {
      // The walk continues through the group that the parent command owns, so namespaces of
      // enclosing commands' groups count too. A parser as parent ends it.
      g = &(*c)->OwnGroup();
    } else {
      g = nullptr;
    }
  }
  return name;
}

}  // namespace

std::string Option::LongNameWithNamespace() const {
  // Without this test an option with no long name would get a name made of namespaces alone.
  if (LongName.empty()) return "";
  return withNamespace(
      group_, LongName, [](const Group& g) -> const std::string& { return g.Namespace; },
      [](const Parser& p) { return p.NamespaceDelimiter; });
}

std::string Option::EnvKeyWithNamespace() const {
  // An empty result means that the option has no environment variable, even inside a group with an
  // EnvNamespace; ParseArgs relies on this.
  if (EnvDefaultKey.empty()) return "";
  return withNamespace(
      group_, EnvDefaultKey, [](const Group& g) -> const std::string& { return g.EnvNamespace; },
      [](const Parser& p) { return p.EnvNamespaceDelimiter; });
}

std::string Option::String() const {
  if (!LongName.empty()) {
    if (ShortName != 0) return "-" + runeText(ShortName) + ", --" + LongNameWithNamespace();
    return "--" + LongNameWithNamespace();
  }
  if (ShortName != 0) return "-" + runeText(ShortName);
  return "";
}

std::string Option::ShortAndLongName() const {
  std::string out;
  if (ShortName != 0) out = "-" + runeText(ShortName);
  if (!LongName.empty()) {
    if (ShortName != 0) out += "/";
    out += LongName;
  }
  return out;
}

// A bool normally takes no argument, but one with its own unmarshalling does. parseOption and
// parseShort use this to decide whether text after the option belongs to it.
bool Option::CanArgument() const { return value_->HasUnmarshal() || !value_->IsBool(); }

// ---- Group ----

Group::Group(std::string shortDescription, std::string longDescription, RecordRef data)
    : ShortDescription(std::move(shortDescription)), LongDescription(std::move(longDescription)), data_(data) {}

// Treats a command as a step between groups: the group above is the one the command owns. The root
// group has none.
const Group* Group::parentGroup() const {
  if (auto* const* p = std::get_if<Group*>(&parent_)) return *p;
  if (auto* const* c = std::get_if<Command*>(&parent_)) return &(*c)->OwnGroup();
  return nullptr;
}

Parser* Group::ParserOf() const {
  for (const Group* g = this; g != nullptr; g = g->parentGroup()) {
    if (auto* const* p = std::get_if<Parser*>(&g->parent_)) return *p;
  }
  return nullptr;
}

// Visits the group before its subgroups, in order of declaration. MakeLookup depends on this order
// when names repeat.
void Group::EachGroup(const std::function<void(Group&)>& visit) {
  visit(*this);
  for (auto& g : groups_) g->EachGroup(visit);
}

// Looks at the group's own options only; a group whose visible options all sit in subgroups gives
// false.
bool Group::ShowInHelp() const {
  if (Hidden) return false;
  return std::any_of(options_.begin(), options_.end(), [](const auto& o) {
    return !o->Hidden && (o->ShortName != 0 || !o->LongName.empty());
  });
}

base::Result<Group*> Group::AddGroup(std::string shortDescription, std::string longDescription, RecordRef data) {
  auto group = std::make_unique<Group>(std::move(shortDescription), std::move(longDescription), data);
  // The parent is set before the scan, because names with namespace and ParserOf climb through it.
  // The group joins groups_ only after a successful scan, so a failed one is destroyed and leaves
  // nothing here.
  group->parent_ = this;
  Group* g = group.get();
  if (auto err = g->scanType([g](RecordRef record, const FieldInfo& field) {
        return g->scanSubGroupHandler(record, field);
      })) {
    return err;
  }
  groups_.push_back(std::move(group));
  return g;
}

base::ErrorPtr Group::scanType(const Handler& handler) {
  // A missing record or field list is a mistake in the program and is raised. Faults in the tags
  // are returned as errors instead.
  if (data_.Instance == nullptr || data_.Type == nullptr || data_.Type->Fields == nullptr) {
    base::Raise(ErrNotPointerToStruct());
  }
  auto r = scanStruct(data_, nullptr, handler);
  if (r.err) return r.err;
  return checkForDuplicateFlags();
}

// Walks the fields of a record, going into nested records, and turns tagged fields into options of
// this group. For a nested record the handler is asked first: true means it took the record as a
// group, command or set of positionals, so its fields are not read here. The top record comes with
// a null field and skips the handler.
base::Result<bool> Group::scanStruct(RecordRef record, const FieldInfo* field, const Handler& handler) {
  if (field != nullptr) {
    auto r = handler(record, *field);
    if (r.err || r.value) return r;
  }
  for (const FieldInfo& f : record.Type->Fields()) {
    Tag tag(f.TagText);
    if (auto err = tag.Scan()) return err;
    // Any non-empty text excludes the field, even "false".
    if (!tag.Get("no-flag").empty()) continue;
    if (f.Kind == FieldKind::Record) {
      auto r = scanStruct(f.Nested(record.Instance), &f, handler);
      if (r.err) return r.err;
    } else if (f.Kind == FieldKind::RecordReference) {
      RecordRef nested = f.Nested(record.Instance);
      std::shared_ptr<void> fresh;
      // A null reference still has to be scanned for its options, so a record is made for it. If
      // nothing comes to use the new record, it is dropped and the field stays null.
      if (nested.Instance == nullptr) {
        fresh = f.MakeRecord();
        nested.Instance = fresh.get();
      }
      const size_t options = options_.size(), groups = groups_.size();
      auto r = scanStruct(nested, &f, handler);
      // A fresh record that anything now refers to is kept in the field; a
      // failed scan may have left such references too.
      if (fresh && (r.err || r.value || options_.size() != options || groups_.size() != groups)) {
        f.StoreRecord(record.Instance, std::move(fresh));
      }
      // A value field without any of these keys is not an option and is passed over silently.
      if (r.err) return r.err;
    } else if (!tag.Get("long").empty() || !tag.Get("short").empty() || !tag.Get("ini-name").empty()) {
      if (auto err = scanOption(record.Instance, f, tag)) return err;
    }
  }
  return false;
}

base::ErrorPtr Group::scanOption(void* instance, const FieldInfo& field, const Tag& tag) {
  std::string shortName = tag.Get("short");
  char32_t shortRune = 0;
  if (!shortName.empty()) {
    auto r = base::DecodeRuneInString(shortName);
    // The first character must use up the whole text: "ab" has 2 bytes but decodes 1 and is
    // refused, while "ü" is one character of 2 bytes and passes.
    if (static_cast<size_t>(r.size) != shortName.size()) {
      return NewError(ErrorType::ErrShortNameTooLong,
                      base::Format("short names can only be 1 character long, not `%s'", shortName));
    }
    shortRune = r.rune;
  }
  auto option = std::make_unique<Option>();
  option->Description = tag.Get("description");
  option->ShortName = shortRune;
  option->LongName = tag.Get("long");
  option->Default = tag.GetMany("default");
  option->EnvDefaultKey = tag.Get("env");
  option->EnvDefaultDelim = tag.Get("env-delim");
  option->OptionalArgument = IsTruthy(tag.Get("optional"));
  option->OptionalValue = tag.GetMany("optional-value");
  option->Required = IsTruthy(tag.Get("required"));
  option->ValueName = tag.Get("value-name");
  option->DefaultMask = tag.Get("default-mask");
  option->Choices = tag.GetMany("choice");
  option->Hidden = IsTruthy(tag.Get("hidden"));
  option->group_ = this;
  option->fieldName_ = field.Name;
  option->tag_ = tag;
  option->value_ = field.Value(instance);
  // Has is used rather than Get, so that even default:"" is refused for a bool.
  if (option->IsBool() && tag.Has("default")) {
    return NewError(ErrorType::ErrInvalidTag,
                    base::Format("boolean flag `%s' may not have default values, they always default to `false' "
                                 "and can only be turned on",
                                 option->ShortAndLongName()));
  }
  options_.push_back(std::move(option));
  return nullptr;
}

// Returns false when the field has no group key, and scanStruct then reads the record's fields
// into the current group.
base::Result<bool> Group::scanSubGroupHandler(RecordRef record, const FieldInfo& field) {
  Tag tag(field.TagText);
  if (auto err = tag.Scan()) return err;
  std::string title = tag.Get("group");
  if (title.empty()) return false;
  auto r = AddGroup(title, tag.Get("description"), record);
  if (r.err) return r.err;
  // Set after AddGroup has scanned the group. The names gain their prefix from here on, and the
  // duplicate check of the enclosing scanType compares them with it.
  r.value->Namespace = tag.Get("namespace");
  r.value->EnvNamespace = tag.Get("env-namespace");
  // Any non-empty text hides the group, even "false", unlike the hidden key of an option.
  r.value->Hidden = !tag.Get("hidden").empty();
  return true;
}

// Compares the options of this group and its subgroups; parent groups and commands are not looked
// at. Long names are compared with their namespace, short names without one, so a namespace does
// not keep two equal short names apart.
base::ErrorPtr Group::checkForDuplicateFlags() {
  std::map<std::string, Option*> longNames;
  std::map<std::string, Option*> shortNames;
  base::ErrorPtr result;
  EachGroup([&](Group& g) {
    for (auto& o : g.options_) {
      if (!o->LongName.empty()) {
        std::string name = o->LongNameWithNamespace();
        if (auto it = longNames.find(name); it != longNames.end()) {
          result = NewError(ErrorType::ErrDuplicatedFlag,
                            base::Format("option `%s' uses the same long name as option `%s'", o->String(),
                                         it->second->String()));
          // Leaves the loop over this group only. Later groups are still visited, and a duplicate
          // found there replaces the result.
          break;
        }
        longNames[name] = o.get();
      }
      if (o->ShortName != 0) {
        std::string name = runeText(o->ShortName);
        if (auto it = shortNames.find(name); it != shortNames.end()) {
          result = NewError(ErrorType::ErrDuplicatedFlag,
                            base::Format("option `%s' uses the same short name as option `%s'", o->String(),
                                         it->second->String()));
          break;
        }
        shortNames[name] = o.get();
      }
    }
  });
  return result;
}

// ---- Command ----

Command::Command(std::string name, std::unique_ptr<Group> group) : Name(std::move(name)), group_(std::move(group)) {}

// Binds the group being scanned: subgroups found in it go to that group, while commands and
// positionals go to this command.
Group::Handler Command::subcommandHandler(Group& group) {
  return [this, &group](RecordRef record, const FieldInfo& field) {
    return scanSubcommandHandler(group, record, field);
  };
}

base::Result<Command*> Command::AddCommand(std::string name, std::string shortDescription,
                                           std::string longDescription, RecordRef data) {
  auto group = std::make_unique<Group>(std::move(shortDescription), std::move(longDescription), data);
  // As with groups, the parent must be set before the scan, and the command is attached only when
  // the scan succeeds. The new command scans with its own handler, so nested command fields become
  // its subcommands.
  group->parent_ = this;
  auto command = std::make_unique<Command>(std::move(name), std::move(group));
  Command* c = command.get();
  if (auto err = c->group_->scanType(c->subcommandHandler(*c->group_))) return err;
  commands_.push_back(std::move(command));
  return c;
}

base::Result<Group*> Command::AddGroup(std::string shortDescription, std::string longDescription, RecordRef data) {
  auto group = std::make_unique<Group>(std::move(shortDescription), std::move(longDescription), data);
  group->parent_ = this;
  Group* g = group.get();
  // Unlike Group::AddGroup, this scan uses the command's handler, so the record may also declare
  // subcommands and positionals of this command.
  if (auto err = g->scanType(subcommandHandler(*g))) return err;
  group_->groups_.push_back(std::move(group));
  return g;
}

// The keys are tried in a fixed order: positional-args, command, then group. A record with several
// of them is taken by the first.
base::Result<bool> Command::scanSubcommandHandler(Group& group, RecordRef record, const FieldInfo& field) {
  Tag tag(field.TagText);
  if (auto err = tag.Scan()) return err;
  if (!tag.Get("positional-args").empty()) {
    if (auto err = scanPositional(record, tag)) return err;
    return true;
  }
  if (std::string word = tag.Get("command"); !word.empty()) {
    auto r = AddCommand(word, tag.Get("description"), tag.Get("long-description"), record);
    if (r.err) return r.err;
    r.value->group_->Hidden = !tag.Get("hidden").empty();
    r.value->SubcommandsOptional = !tag.Get("subcommands-optional").empty();
    r.value->Aliases = tag.GetMany("alias");
    return true;
  }
  return group.scanSubGroupHandler(record, field);
}

base::ErrorPtr Command::scanPositional(RecordRef record, const Tag& fieldTag) {
  for (const FieldInfo& f : record.Type->Fields()) {
    Tag tag(f.TagText);
    if (auto err = tag.Scan()) return err;
    // Positionals cannot be nested; a record here is a mistake in the declaration and is raised,
    // not returned.
    if (f.Kind != FieldKind::Value) {
      base::Raise("positional argument field " + f.Name + " of " + record.Type->Name + " is not a value");
    }
    auto arg = std::make_unique<Arg>();
    arg->Name = tag.Get("positional-arg-name");
    if (arg->Name.empty()) arg->Name = f.Name;
    arg->Description = tag.Get("description");
    parseRequired(tag.Get("required"), arg->Required, arg->RequiredMaximum);
    arg->value_ = f.Value(record.Instance);
    arg->tag_ = tag;
    args_.push_back(std::move(arg));
    // The required key of the enclosing field makes every plain positional of the command
    // required. The key of the single field, read above, sets limits for that argument alone.
    if (!fieldTag.Get("required").empty()) ArgsRequired = true;
  }
  return nullptr;
}

// The first match in order of declaration wins, and a command's aliases are tried before the next
// command's name. Returns null when nothing matches.
Command* Command::Find(std::string_view word) const {
  for (const auto& c : commands_) {
    if (c->Name == word) return c.get();
    for (const auto& a : c->Aliases) {
      if (a == word) return c.get();
    }
  }
  return nullptr;
}

// Visits this command first. Without recurse it stops at the direct subcommands.
void Command::EachCommand(const std::function<void(Command&)>& visit, bool recurse) {
  visit(*this);
  for (auto& c : commands_) {
    if (recurse) {
      c->EachCommand(visit, true);
    } else {
      visit(*c);
    }
  }
}

void Command::EachOption(const std::function<void(Command&, Group&, Option&)>& visit) {
  EachCommand(
      [&](Command& c) {
        c.group_->EachGroup([&](Group& g) {
          for (auto& o : g.options_) visit(c, g, *o);
        });
      },
      true);
}

// Follows the Active links that parseNonOption sets, so it covers this command and the subcommands
// chosen below it, but no siblings.
void Command::EachActiveGroup(const std::function<void(Command&, Group&)>& visit) {
  for (Command* c = this; c != nullptr; c = c->Active) {
    c->group_->EachGroup([&](Group& g) { visit(*c, g); });
  }
}

std::vector<Command*> Command::VisibleCommands() const {
  std::vector<Command*> out;
  for (const auto& c : commands_) {
    if (!c->group_->Hidden) out.push_back(c.get());
  }
  return out;
}

std::vector<Command*> Command::SortedVisibleCommands() const {
  auto out = VisibleCommands();
  // Commands of equal name keep their order of declaration.
  std::stable_sort(out.begin(), out.end(), [](const Command* a, const Command* b) { return a->Name < b->Name; });
  return out;
}

bool Command::HasHelpOptions() const {
  bool found = false;
  group_->EachGroup([&](Group& g) {
    // The built-in help group does not count, so a command with nothing but -h and --help has no
    // help options of its own.
    if (g.isBuiltinHelp_) return;
    for (const auto& o : g.options_) {
      if (!o->Hidden && (o->ShortName != 0 || !o->LongName.empty())) found = true;
    }
  });
  return found;
}

Command* Command::ParentCommand() const {
  if (auto* const* c = std::get_if<Command*>(&group_->parent_)) return *c;
  return nullptr;
}

// Options of all enclosing commands stay usable inside a subcommand, whereas only direct
// subcommands can be named.
Command::Lookup Command::MakeLookup() {
  Lookup lookup;
  auto enter = [&](Group& g) {
    for (auto& o : g.options_) {
      if (o->ShortName != 0) lookup.shortNames[runeText(o->ShortName)] = o.get();
      if (!o->LongName.empty()) lookup.longNames[o->LongNameWithNamespace()] = o.get();
    }
  };
  std::vector<Command*> parents;
  for (Command* p = ParentCommand(); p != nullptr; p = p->ParentCommand()) parents.push_back(p);
  // The parents were collected from the inside out, so they are entered in reverse, root first and
  // this command last. Later entries overwrite earlier ones: if the root and a subcommand both
  // declare -v, the subcommand's is used inside it.
  for (auto it = parents.rbegin(); it != parents.rend(); ++it) (*it)->group_->EachGroup(enter);
  group_->EachGroup(enter);
  for (auto& c : commands_) {
    lookup.commands[c->Name] = c.get();
    for (const auto& a : c->Aliases) lookup.commands[a] = c.get();
  }
  return lookup;
}

void Command::AddHelpGroups(const std::function<base::ErrorPtr()>& showHelp) {
  // Lets ParseArgs call this on each run without adding the group twice.
  if (!hasBuiltinHelpGroup_) {
    auto help = std::make_shared<HelpOptions>();
    help->ShowHelp = showHelp;
    auto r = AddGroup("Help Options", "", Record(*help));
    if (r.err) base::Raise(r.err);
    r.value->isBuiltinHelp_ = true;
    // The options of the group refer to this record, so the command keeps it alive.
    helpRecords_.push_back(std::move(help));
    hasBuiltinHelpGroup_ = true;
  }
  for (auto& c : commands_) c->AddHelpGroups(showHelp);
}

}  // namespace quillmark::optionparser
