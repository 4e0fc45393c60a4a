// The merge of generated JUnit classes. The class is taken apart by a small
// scanner that knows Java's comments, strings, character literals and text
// blocks and counts braces and parentheses: enough to find the imports, the
// class body and its members, each with its name and annotations, in the
// classes the writer prints and in hand-edited ones alike.
#include "language/java/unittest/merge.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/error.h"
#include "model/ast/names.h"
#include "model/symbol.h"

namespace quillmark::language::java::unittest {

namespace {

constexpr size_t npos = std::string::npos;

bool identifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The end of the comment, string, character literal or text block that
// starts at i, or i when none starts there. An unterminated one ends the text.
size_t skipNonCode(std::string_view text, size_t i) {
  if (text.compare(i, 2, "//") == 0) {
    size_t end = text.find('\n', i);
    return end == npos ? text.size() : end;
  }
  if (text.compare(i, 2, "/*") == 0) {
    size_t end = text.find("*/", i + 2);
    return end == npos ? text.size() : end + 2;
  }
  if (text.compare(i, 3, "\"\"\"") == 0) {
    for (size_t j = i + 3; j < text.size(); ++j) {
      if (text[j] == '\\') {
        ++j;
      } else if (text.compare(j, 3, "\"\"\"") == 0) {
        return j + 3;
      }
    }
    return text.size();
  }
  if (text[i] == '"' || text[i] == '\'') {
    for (size_t j = i + 1; j < text.size(); ++j) {
      if (text[j] == '\\') {
        ++j;
      } else if (text[j] == text[i] || text[j] == '\n') {
        return j + 1;
      }
    }
    return text.size();
  }
  return i;
}

struct Member {
  size_t begin = 0;  // the start of its first line
  size_t end = 0;    // after its last line
  std::string name;  // a method's name; empty for anything else
  bool test = false;
};

struct Layout {
  std::vector<std::string> imports;  // each "import …;" with single blanks
  size_t importsEnd = npos;          // after the line of the last import
  size_t packageEnd = npos;          // after the line of the package clause
  size_t bodyBegin = 0;              // after the line of the class's "{"
  size_t bodyEnd = 0;                // the start of the line of its "}"
  std::vector<Member> members;
};

// The start of the line of i when only blanks precede it there.
size_t lineStart(std::string_view text, size_t i) {
  size_t j = i;
  while (j > 0 && (text[j - 1] == ' ' || text[j - 1] == '\t')) --j;
  return j == 0 || text[j - 1] == '\n' ? j : i;
}

// After the line end following i when only blanks follow i there.
size_t lineEnd(std::string_view text, size_t i) {
  size_t j = i;
  while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r')) ++j;
  if (j == text.size()) return j;
  return text[j] == '\n' ? j + 1 : i;
}

std::string singleBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (blank(c)) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

base::Result<Layout> scan(std::string_view text) {
  Layout layout;
  int depth = 0;
  int parens = 0;
  bool classFound = false;
  // The member being read (depth 1).
  bool inMember = false;
  Member member;
  bool assigned = false;        // an "=" outside parentheses: a field with an initialiser
  bool annotationArgs = false;  // the next "(" opens an annotation's arguments
  std::string lastIdentifier;
  // A top-level statement (package, import) being read.
  size_t statementStart = npos;

  auto endMember = [&](size_t after) {
    member.end = lineEnd(text, after);
    layout.members.push_back(member);
    inMember = false;
  };

  for (size_t i = 0; i < text.size();) {
    if (size_t skipped = skipNonCode(text, i); skipped != i) {
      if (depth == 1 && parens == 0 && !inMember && text[i] == '/') {
        inMember = true;
        member = Member{};
        member.begin = lineStart(text, i);
        assigned = false;
      }
      i = skipped;
      continue;
    }
    const char c = text[i];
    if (blank(c)) {
      ++i;
      continue;
    }
    if (depth == 0) {
      if (classFound) break;
      if (identifierChar(c)) {
        size_t end = i;
        while (end < text.size() && identifierChar(text[end])) ++end;
        if (statementStart == npos) statementStart = i;
        i = end;
        continue;
      }
      if (c == ';') {
        if (statementStart != npos) {
          std::string statement = singleBlanks(text.substr(statementStart, i + 1 - statementStart));
          if (statement.starts_with("import ")) {
            layout.imports.push_back(statement);
            layout.importsEnd = lineEnd(text, i + 1);
          } else if (statement.starts_with("package ")) {
            layout.packageEnd = lineEnd(text, i + 1);
          }
        }
        statementStart = npos;
      } else if (c == '{') {
        classFound = true;
        depth = 1;
        layout.bodyBegin = lineEnd(text, i + 1);
      } else if (statementStart == npos) {
        statementStart = i;
      }
      ++i;
      continue;
    }

    // Inside the class body.
    if (depth == 1 && parens == 0 && !inMember) {
      if (c == '}') {
        depth = 0;
        layout.bodyEnd = lineStart(text, i);
        ++i;
        continue;
      }
      inMember = true;
      member = Member{};
      member.begin = lineStart(text, i);
      assigned = false;
      annotationArgs = false;
      lastIdentifier.clear();
    }
    if (c == '@' && depth == 1 && parens == 0) {
      // An annotation's (qualified) name.
      size_t end = i + 1;
      while (end < text.size() && (identifierChar(text[end]) || text[end] == '.')) ++end;
      std::string_view name = text.substr(i + 1, end - i - 1);
      if (name == "Test" || name.ends_with(".Test")) member.test = true;
      annotationArgs = true;
      i = end;
      continue;
    }
    if (identifierChar(c)) {
      size_t end = i;
      while (end < text.size() && identifierChar(text[end])) ++end;
      if (depth == 1 && parens == 0) {
        lastIdentifier = std::string(text.substr(i, end - i));
        annotationArgs = false;
      }
      i = end;
      continue;
    }
    switch (c) {
      case '(':
        if (depth == 1 && parens == 0) {
          if (!annotationArgs && member.name.empty() && !assigned) {
            member.name = lastIdentifier;
          }
        }
        ++parens;
        break;
      case ')':
        if (parens > 0) --parens;
        break;
      case '=':
        if (depth == 1 && parens == 0) assigned = true;
        break;
      case ';':
        if (depth == 1 && parens == 0) endMember(i + 1);
        break;
      case '{':
        ++depth;
        break;
      case '}':
        --depth;
        if (depth == 1 && parens == 0 && !assigned) endMember(i + 1);
        if (depth == 0) {
          // The class ends after comments (or an unfinished field): they stay.
          member.end = lineStart(text, i);
          layout.members.push_back(member);
          inMember = false;
          layout.bodyEnd = lineStart(text, i);
        }
        break;
      default:
        break;
    }
    annotationArgs = false;
    ++i;
  }
  if (!classFound) return base::NewError("no test class found");
  if (depth != 0) return base::NewError("the test class's braces do not match");
  return layout;
}

// The owner group of a test method's name: the longest prefix that the
// test's number follows.
const std::string* ownerOf(const std::map<std::string, MergeAction>& groups, const std::string& name) {
  const std::string* best = nullptr;
  for (const auto& [prefix, action] : groups) {
    if (name.size() <= prefix.size() || !name.starts_with(prefix)) continue;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    if (best == nullptr || prefix.size() > best->size()) best = &prefix;
  }
  return best;
}

std::string_view memberText(std::string_view text, const Member& m) {
  std::string_view s = text.substr(m.begin, m.end - m.begin);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string TestMethodPrefix(const model::Symbol& symbol) {
  std::string name = symbol.Function != nullptr ? symbol.Function->Name : symbol.Name();
  name = model::ast::FunctionName(model::ast::SplitMangledName(name));
  if (name.starts_with("@@")) name.erase(0, 2);
  return name;
}

base::Result<MergeResult> MergeTestClass(const std::string& existing, const std::string& fresh,
                                         const std::vector<ClassMergeOwner>& owners, bool keepUnowned) {
  auto old = scan(existing);
  if (!old.ok()) return base::NewError("the test class on disk: " + old.err->Message());
  Layout freshLayout;
  if (!fresh.empty()) {
    auto scanned = scan(fresh);
    if (!scanned.ok()) return base::NewError("the new test class: " + scanned.err->Message());
    freshLayout = std::move(scanned.value);
  }

  // Overloads share their prefix: one group, replaced when all of them are.
  std::map<std::string, MergeAction> groups;
  for (const ClassMergeOwner& owner : owners) {
    if (owner.prefix.empty()) continue;
    auto [it, inserted] = groups.emplace(owner.prefix, owner.action);
    if (!inserted && it->second != owner.action) it->second = MergeAction::More;
  }
  std::map<std::string, int> oldCount, newCount;
  for (const Member& m : old.value.members) {
    if (const std::string* g = m.test ? ownerOf(groups, m.name) : nullptr) ++oldCount[*g];
  }
  for (const Member& m : freshLayout.members) {
    if (const std::string* g = m.test ? ownerOf(groups, m.name) : nullptr) ++newCount[*g];
  }
  auto keepsOld = [&](const std::string& group) {
    MergeAction action = groups.at(group);
    return action == MergeAction::Keep || (action == MergeAction::More && oldCount[group] > newCount[group]);
  };

  MergeResult result;
  std::set<std::string> oldNames;
  for (const Member& m : old.value.members) {
    if (!m.name.empty()) oldNames.insert(m.name);
  }
  // The fresh members taken, and the names they bring.
  std::vector<std::string_view> added;
  std::set<std::string> taken;
  for (const Member& m : freshLayout.members) {
    if (m.test) {
      const std::string* g = ownerOf(groups, m.name);
      if (g != nullptr && keepsOld(*g)) {
        ++result.dropped;
        continue;
      }
      taken.insert(m.name);
    } else if (m.name.empty() || oldNames.contains(m.name)) {
      continue;  // the class's own helpers and comments stay as they are
    }
    added.push_back(memberText(fresh, m));
  }

  std::vector<std::string_view> body;
  for (const Member& m : old.value.members) {
    if (m.test) {
      const std::string* g = ownerOf(groups, m.name);
      bool goes = taken.contains(m.name) || (g != nullptr ? !keepsOld(*g) : !keepUnowned);
      if (goes) {
        ++result.replaced;
        continue;
      }
      ++result.kept;
    }
    body.push_back(memberText(existing, m));
  }
  body.insert(body.end(), added.begin(), added.end());

  // The header with the imports the fresh class brings.
  std::string header = existing.substr(0, old.value.bodyBegin);
  std::string imports;
  std::set<std::string> known(old.value.imports.begin(), old.value.imports.end());
  for (const std::string& statement : freshLayout.imports) {
    if (known.insert(statement).second) imports += statement + "\n";
  }
  if (!imports.empty()) {
    if (old.value.importsEnd != npos) {
      header.insert(old.value.importsEnd, imports);
    } else if (old.value.packageEnd != npos) {
      header.insert(old.value.packageEnd, "\n" + imports);
    } else {
      header.insert(0, imports + "\n");
    }
  }
  if (!header.empty() && header.back() != '\n') header += '\n';

  std::string data = header;
  for (size_t i = 0; i < body.size(); ++i) {
    if (i > 0) data += "\n\n";
    data += body[i];
  }
  if (!body.empty()) data += "\n";
  data += existing.substr(old.value.bodyEnd);
  result.data = std::move(data);
  return result;
}

}  // namespace quillmark::language::java::unittest
