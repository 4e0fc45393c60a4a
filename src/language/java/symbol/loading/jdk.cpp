// The JDK's declarations from its sources: the cut-down sources and the
// stub tree of the standard library.
#include "language/java/symbol/loading/jdk.h"

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "base/file.h"
#include "language/fileutil.h"
#include "language/java/ast/names.h"
#include "language/java/ast/stub/stub.h"
#include "language/java/symbol/loading/dependency.h"
#include "language/java/symbol/loading/stub.h"
#include "language/java/symbol/loading/symbols.h"
#include "log/log.h"
#include "model/analyze.h"
#include "model/ast/kinds.h"
#include "model/ast/walk.h"

namespace quillmark::language::java::symbol {

namespace {

bool isWordByte(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The index just past the comment, string, text block or character literal
// that starts at i, or i when none starts there.
size_t skipLiteralOrComment(std::string_view s, size_t i) {
  const size_t n = s.size();
  if (s.compare(i, 2, "//") == 0) {
    size_t end = s.find('\n', i);
    return end == std::string_view::npos ? n : end;
  }
  if (s.compare(i, 2, "/*") == 0) {
    size_t end = s.find("*/", i + 2);
    return end == std::string_view::npos ? n : end + 2;
  }
  if (s.compare(i, 3, "\"\"\"") == 0) {
    for (size_t j = i + 3; j < n; j++) {
      if (s[j] == '\\') {
        j++;
      } else if (s.compare(j, 3, "\"\"\"") == 0) {
        return j + 3;
      }
    }
    return n;
  }
  if (s[i] == '"' || s[i] == '\'') {
    const char quote = s[i];
    for (size_t j = i + 1; j < n; j++) {
      if (s[j] == '\\') {
        j++;
      } else if (s[j] == quote || s[j] == '\n') {
        return j + 1;
      }
    }
    return n;
  }
  return i;
}

// The index of the brace that closes the block opened at open.
size_t matchingBrace(std::string_view s, size_t open) {
  int depth = 0;
  for (size_t i = open; i < s.size();) {
    size_t skipped = skipLiteralOrComment(s, i);
    if (skipped != i) {
      i = skipped;
      continue;
    }
    if (s[i] == '{') {
      depth++;
    } else if (s[i] == '}') {
      if (--depth == 0) return i;
    }
    i++;
  }
  return s.size();
}

}  // namespace

std::string declarationsOnly(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // Whether the declaration read since the last ';', '{' or '}' names a
  // type (class, interface, enum or annotation type), so that its '{' opens
  // a type body whose members stay.
  bool typeHeader = false;
  char previous = '\0';  // the last significant byte, for "X.class"
  // The significant text of the declaration read since the last ';', '{'
  // or '}': empty or "static" before an initializer block.
  std::string header;
  size_t i = 0;
  while (i < s.size()) {
    size_t skipped = skipLiteralOrComment(s, i);
    if (skipped != i) {
      out.append(s.substr(i, skipped - i));
      if (s[i] == '"' || s[i] == '\'') previous = '"';
      i = skipped;
      continue;
    }
    const char c = s[i];
    if (isWordByte(c)) {
      size_t j = i;
      while (j < s.size() && isWordByte(s[j])) j++;
      std::string_view word = s.substr(i, j - i);
      // The modifiers and the permits list of sealed types are newer than
      // the parser: a type without them has the same members.
      if (word == "sealed" && previous != '.') {
        i = j;
        continue;
      }
      if (word == "non" && s.compare(j, 7, "-sealed") == 0) {
        i = j + 7;
        continue;
      }
      if (word == "permits" && typeHeader) {
        while (j < s.size() && s[j] != '{') j++;
        i = j;
        continue;
      }
      if (previous != '.' && (word == "class" || word == "interface" || word == "enum")) typeHeader = true;
      header.append(word);
      out.append(word);
      previous = 'a';
      i = j;
      continue;
    }
    if (c == '{') {
      if (typeHeader) {
        out.push_back('{');
        typeHeader = false;
        header.clear();
        previous = c;
        i++;
        continue;
      }
      size_t close = matchingBrace(s, i);
      // An initializer block goes; any other block stays empty. The lines of
      // the block stay, so the lines of later declarations keep their
      // numbers.
      const bool initializer = header.empty() || header == "static";
      if (header == "static") out.erase(out.rfind("static"), 6);
      if (!initializer) out.push_back('{');
      for (size_t k = i + 1; k < close && k < s.size(); k++) {
        if (s[k] == '\n') out.push_back('\n');
      }
      if (!initializer && close < s.size()) out.push_back('}');
      previous = '}';
      header.clear();
      i = close + 1;
      continue;
    }
    if (c == ';' || c == '}') {
      typeHeader = false;
      header.clear();
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      header.push_back(c);
    }
    if (!std::isspace(static_cast<unsigned char>(c))) previous = c;
    out.push_back(c);
    i++;
  }
  return out;
}

}  // namespace quillmark::language::java::symbol

namespace quillmark::language::java::symbol {

namespace {

namespace fs = std::filesystem;

// Every ".java" file below jdkPath except the module and package
// descriptions, cut down to its declarations, into workPath without the
// module folder.
base::ErrorPtr writeDeclarationSources(const std::string& jdkPath, const std::string& workPath, size_t* count) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(jdkPath, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    if (path.extension() != ".java" || name == "module-info.java" || name == "package-info.java") continue;
    fs::path relative = path.lexically_relative(jdkPath);
    if (relative.begin() == relative.end()) continue;
    fs::path inModule;
    for (auto part = std::next(relative.begin()); part != relative.end(); ++part) inModule /= *part;
    auto source = fileutil::ReadFile(path.string());
    if (!source.ok()) return source.err;
    const fs::path target = fs::path(workPath) / inModule;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return base::PathError("mkdir", target.parent_path().string(), ec);
    if (auto err = fileutil::WriteFile(target.string(), declarationsOnly(source.value), 0644)) return err;
    (*count)++;
  }
  if (ec) return base::PathError("readdir", jdkPath, ec);
  return nullptr;
}

// The qualified names of every named type of the packages, nested ones too.
void collectTypeNames(const mast::DeclarationPtr& d, std::set<std::string>& names) {
  auto named = std::dynamic_pointer_cast<mast::TypeNamed>(d);
  if (named == nullptr) return;
  names.insert(named->TypeName());
  if (auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(d)) {
    for (const auto& member : ts->Declarations) collectTypeNames(member, names);
  }
}

// Whether every type that the member's signature names is one of known
// (types from outside the JDK's public packages are not declared).
bool namesKnownTypes(const mast::NodePtr& member, const std::set<std::string>& known) {
  bool ok = true;
  (void)mast::Walk(member, nullptr, false, [&](mast::Scope*, const mast::NodePtr& node) -> std::pair<bool, ErrorPtr> {
    if (std::dynamic_pointer_cast<mast::StatementBlock>(node) != nullptr) return {false, nullptr};
    if (auto ref = std::dynamic_pointer_cast<mast::TypeReference>(node)) {
      if (ref->Name.find('/') != std::string::npos && known.count(ref->Name) == 0) ok = false;
      return {ok, nullptr};
    }
    // A declared type met in a signature is named, not walked.
    if (node != member && (std::dynamic_pointer_cast<mast::TypeStruct>(node) != nullptr ||
                           std::dynamic_pointer_cast<mast::TypeEnum>(node) != nullptr)) {
      const std::string name = std::dynamic_pointer_cast<mast::TypeNamed>(node)->TypeName();
      if (name.find('/') != std::string::npos && known.count(name) == 0) ok = false;
      return {false, nullptr};
    }
    return {ok, nullptr};
  });
  return ok;
}

// Whether a member belongs to the public API: public, or protected.
bool isApi(mast::Modifier m) { return m.IsPublic() || m.IsVisibleInChildTypes(); }

// Whether the field is a final primitive whose initializer is not a
// literal: its stub would unbox a boxed value through the boxed class's
// own field, which a stub does not declare. It is left out.
bool computedPrimitiveConstant(const std::shared_ptr<mast::Variable>& v, const TranspilerDeclarations& declarations) {
  if (!v->IsFinal() || std::dynamic_pointer_cast<mast::TypePrimitive>(v->Type) == nullptr) return false;
  auto it = declarations.find(v);
  if (it == declarations.end()) return false;
  jast::NodePtr node;
  if (const auto* constant = std::any_cast<std::shared_ptr<const jast::Node>>(&it->second)) {
    node = std::const_pointer_cast<jast::Node>(*constant);
  } else if (const auto* plain = std::any_cast<jast::NodePtr>(&it->second)) {
    node = *plain;
  }
  const auto* declarator = jast::As<jast::VariableDeclarator>(node.get());
  if (declarator == nullptr) return false;
  const auto& written = declarator->Initializer;
  if (written == nullptr || jast::Implements<jast::LiteralExpr>(written->kind)) return false;
  const auto* unary = jast::As<jast::UnaryExpr>(written.get());
  return unary == nullptr || unary->Expression == nullptr ||
         !jast::Implements<jast::LiteralExpr>(unary->Expression->kind);
}

// A copy of the type with only its public and protected members whose
// signatures name known types; nested types are copied the same way.
mast::TypeStructPtr apiOnly(const mast::TypeStructPtr& ts, const std::set<std::string>& known,
                            const TranspilerDeclarations& declarations) {
  auto copy = std::make_shared<mast::TypeStruct>(*ts);
  mast::NodeList<mast::Declaration> kept = mast::NodeList<mast::Declaration>::Empty();
  for (const auto& d : ts->Declarations) {
    if (auto nested = std::dynamic_pointer_cast<mast::TypeStruct>(d)) {
      if (isEnumCompanion(*nested)) {
        kept.push_back(apiOnly(nested, known, declarations));
      } else if (isApi(nested->Modifier) || ts->IsInterface()) {
        kept.push_back(apiOnly(nested, known, declarations));
      }
    } else if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(d)) {
      kept.push_back(d);
    } else if (auto f = std::dynamic_pointer_cast<mast::Function>(d)) {
      if ((isApi(f->Modifier) || ts->IsInterface()) && namesKnownTypes(f, known)) {
        // The stub of an enum renames its companion's functions in place:
        // a copy keeps the translation's own for the next round.
        kept.push_back(isEnumCompanion(*ts) ? std::make_shared<mast::Function>(*f) : d);
      }
    } else if (auto v = std::dynamic_pointer_cast<mast::Variable>(d)) {
      if ((isApi(v->Modifier) || ts->IsInterface()) && namesKnownTypes(v, known) &&
          !computedPrimitiveConstant(v, declarations)) {
        kept.push_back(d);
      }
    } else {
      kept.push_back(d);
    }
  }
  copy->Declarations = std::move(kept);
  mast::Types inherits;
  for (const auto& t : ts->Inherits) {
    if (namesKnownTypes(t, known)) inherits.push_back(t);
  }
  copy->Inherits = std::move(inherits);
  mast::Types implements;
  for (const auto& t : ts->Implements) {
    if (namesKnownTypes(t, known)) implements.push_back(t);
  }
  copy->Implements = std::move(implements);
  return copy;
}

}  // namespace

namespace {

std::shared_ptr<model::AnalyzeProject> standardLibraryProject() {
  auto project = std::make_shared<model::AnalyzeProject>();
  project->Project = std::make_shared<model::Project>();
  project->Project->Configuration = std::make_shared<model::ProjectConfiguration>();
  project->Project->Configuration->Code.DoNotLoadStandardLibrary = true;
  return project;
}

bool excludedType(const std::string& name, const std::set<std::string>& excluded) {
  if (excluded.count(name) != 0) return true;
  const size_t nested = name.find("//");
  return nested != std::string::npos && excluded.count(name.substr(0, nested)) != 0;
}

struct writtenStubs {
  std::vector<ErrorPtr> problems;
  size_t stubs = 0;
};

// The stubs of every type of the signatures' packages that is neither
// excluded nor one of the model's, written into stubPath; a type that
// cannot be stubbed is a problem. Members may name the model's types (with
// their nested types) and the JDK's that are not excluded.
void writeStubs(transpiler& t, const mast::SymbolTable& packages, const std::set<std::string>& excluded,
                const std::set<std::string>& modelTypes, const std::string& stubPath, writtenStubs& out) {
  std::set<std::string> known;
  for (const auto& [packagePath, pkg] : packages) {
    if (pkg == nullptr) continue;
    for (const auto& d : pkg->Declarations) collectTypeNames(d, known);
  }
  for (auto it = known.begin(); it != known.end();) {
    it = excludedType(*it, excluded) || excludedType(*it, modelTypes) ? known.erase(it) : std::next(it);
  }
  known.insert(modelTypes.begin(), modelTypes.end());

  std::map<std::string, mast::TypeStructPtr> companions;
  std::vector<std::shared_ptr<mast::TypeEnum>> enums;
  auto write = [&](const mast::TypePtr& type, const mast::TypeStructPtr& companion) {
    try {
      auto unit = Stub("", t.Scope, t.Declarations, type, companion);
      if (!unit.ok()) {
        out.problems.push_back(unit.err);
        return;
      }
      if (auto err = jast::stub::WriteStubToPathIfNotExists(stubPath, unit.value, StubHeader)) {
        out.problems.push_back(err);
        return;
      }
      out.stubs++;
    } catch (const base::InternalFailure& failure) {
      out.problems.push_back(failure.error() != nullptr ? failure.error() : base::NewError(failure.what()));
    }
  };
  for (const auto& [packagePath, pkg] : packages) {
    if (pkg == nullptr) continue;
    for (const auto& d : pkg->Declarations) {
      auto named = std::dynamic_pointer_cast<mast::TypeNamed>(d);
      if (named == nullptr || excludedType(named->TypeName(), excluded) || modelTypes.count(named->TypeName()) != 0) {
        continue;
      }
      if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(d)) {
        enums.push_back(e);
      } else if (auto ts = std::dynamic_pointer_cast<mast::TypeStruct>(d)) {
        if (isEnumCompanion(*ts)) {
          companions[jast::EnumName(ts->Name)] = apiOnly(ts, known, t.Declarations);
        } else {
          write(apiOnly(ts, known, t.Declarations), nullptr);
        }
      }
    }
  }
  for (const auto& e : enums) {
    auto companion = companions.find(e->Name);
    write(e, companion != companions.end() ? companion->second : nullptr);
  }
}

// The top-level types that are stubbed: those of the packages that are not
// excluded.
std::set<std::string> stubbedTypes(const mast::SymbolTable& packages, const std::set<std::string>& excluded,
                                   const std::set<std::string>& modelTypes) {
  std::set<std::string> out;
  for (const auto& [packagePath, pkg] : packages) {
    if (pkg == nullptr) continue;
    for (const auto& d : pkg->Declarations) {
      auto named = std::dynamic_pointer_cast<mast::TypeNamed>(d);
      if (named != nullptr && !excludedType(named->TypeName(), excluded) && modelTypes.count(named->TypeName()) == 0) {
        out.insert(named->TypeName());
      }
    }
  }
  return out;
}

// The qualified model name of the type whose stub is the file at the path
// (relative to the stub folder): the path without ".java".
std::string typeOfStubFile(const std::string& path) {
  std::string name = path;
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".java") == 0) name.resize(name.size() - 5);
  return name;
}

}  // namespace

jdkLibraryResult translateJdk(const std::string& cachePath, const std::string& jdkPath, const std::string& modelPath,
                              const std::set<std::string>& modelTypes, const std::string& workPath) {
  jdkLibraryResult out;
  const std::string reducedPath = fileutil::JoinPath(workPath, "declarations");
  if ((out.err = writeDeclarationSources(jdkPath, reducedPath, &out.sources))) return out;
  dependencyScope signatureScope = newDependencyScope();
  signaturesResult signatures;
  try {
    signatures = signaturesWithDependencies(cachePath, &signatureScope, reducedPath, standardLibraryProject(), true);
  } catch (const base::InternalFailure& failure) {
    // A broken invariant in the JDK's signatures fails the build with it.
    out.err = failure.error() != nullptr ? failure.error() : base::NewError(failure.what());
    return out;
  }
  if (signatures.err != nullptr) {
    out.err = signatures.err;
    return out;
  }

  // A type whose stub does not translate is left out, and so is every
  // member of another type that names it; until every stub translates.
  std::set<std::string> excluded;
  for (int round = 1;; round++) {
    const std::string stubPath = fileutil::JoinPath(workPath, "stubs" + std::to_string(round));
    writtenStubs written;
    std::error_code ec;
    fs::create_directories(stubPath, ec);
    if (!ec) fs::copy(modelPath, stubPath, fs::copy_options::recursive, ec);
    if (ec) {
      out.err = base::PathError("copy", modelPath, ec);
      return out;
    }
    writeStubs(*signatures.translator, signatures.packages, excluded, modelTypes, stubPath, written);
    out.stubs = written.stubs;
    if (round == 1) out.leftOut.insert(out.leftOut.end(), written.problems.begin(), written.problems.end());
    auto project = standardLibraryProject();
    SymbolsAndPackagesResult translated;
    try {
      translated = Symbols(cachePath, stubPath, project, false);
    } catch (const base::InternalFailure& failure) {
      out.err = failure.error() != nullptr ? failure.error() : base::NewError(failure.what());
      return out;
    }
    if (translated.err != nullptr) {
      out.err = translated.err;
      return out;
    }
    // The types that fail on their own are left out first: a type that only
    // names one of them fails with it in the same round and comes through
    // once that one is gone. Only when nothing fails on its own are the
    // types left out that name a type that is not declared.
    std::map<std::string, ErrorPtr> own;
    std::map<std::string, ErrorPtr> naming;
    for (const auto& p : translated.problems) {
      auto ap = std::dynamic_pointer_cast<const model::AnalyzeProblem>(p);
      if (ap == nullptr || ap->Origin.File == nullptr || !ap->Severity.Fatal()) continue;
      const std::string type = typeOfStubFile(ap->Origin.File->Path);
      if (modelTypes.count(type) != 0 || type.rfind("quillmark/", 0) == 0) {
        // The model translates on its own; beside the JDK it must too.
        out.err = p;
        return out;
      }
      const std::string text = base::ErrorText(p);
      const bool namesMissing = text.find("unknown import:") != std::string::npos ||
                                text.find("unknown type:") != std::string::npos;
      (namesMissing ? naming : own).emplace(type, p);
    }
    std::set<std::string> translatedTypes;
    for (const auto& [packagePath, pkg] : translated.packages) {
      if (pkg == nullptr) continue;
      for (const auto& d : pkg->Declarations) collectTypeNames(d, translatedTypes);
    }
    for (const auto& type : stubbedTypes(signatures.packages, excluded, modelTypes)) {
      if (translatedTypes.count(type) == 0 && own.count(type) == 0 && naming.count(type) == 0) {
        own.emplace(type, base::NewError(type + ": its declaration does not translate"));
      }
    }
    const auto& leaving = own.empty() ? naming : own;
    for (const auto& [type, p] : leaving) {
      if (excluded.insert(type).second) out.leftOut.push_back(p);
    }
    log::Infof("JDK declarations, round %d: %d stubs, %d types fail, %d name a type that fails", round,
               static_cast<int>(written.stubs), static_cast<int>(own.size()), static_cast<int>(naming.size()));
    if (leaving.empty() || round >= 20) {
      out.rounds = round;
      out.packages = std::move(translated.packages);
      out.problems = std::move(translated.problems);
      out.excluded = std::move(excluded);
      return out;
    }
  }
}

std::set<std::string> declaredTypeNames(const mast::SymbolTable& packages) {
  std::set<std::string> names;
  for (const auto& [packagePath, pkg] : packages) {
    if (pkg == nullptr) continue;
    for (const auto& d : pkg->Declarations) collectTypeNames(d, names);
  }
  return names;
}

}  // namespace quillmark::language::java::symbol
