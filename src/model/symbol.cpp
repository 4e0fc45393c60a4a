// Function symbols: scope filling, dependencies, comparison and JSON.
#include "model/symbol.h"

#include <functional>

#include "model/ast/names.h"
#include "model/ast/json.h"
#include "model/ast/walk.h"
#include "model/json_read.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/json_write.h"
#include "model/nodevalue.h"

namespace quillmark::model {

using base::ErrorPtr;
using base::PrettyValue;

namespace {

// The names addDeclarationsToLevel binds for a declaration: its own and its
// members' (variables only when static).
void collectDeclarationNames(const ast::DeclarationPtr& d, std::vector<std::string>& out) {
  // A null declaration adds no name, and the same guard covers null members reached by the
  // recursion below.
  if (d == nullptr) return;
  // An instance field is not bound by name, so two structs that both have a field "x" do not
  // clash. This return also keeps its name out of the duplicate check in FillScope.
  if (d->KindId() == ast::NodeKind::Variable && !dynamic_cast<const ast::Variable&>(*d).IsStatic()) return;
  out.push_back(d->DeclarationName());
  if (auto composed = std::dynamic_pointer_cast<ast::DeclarationComposed>(d)) {
    // Members are collected recursively, so a struct inside a struct contributes its own name and
    // those of its static variables and other members.
    composed->IterateDeclarations([&](const ast::DeclarationPtr& m) { collectDeclarationNames(m, out); });
  }
}

}  // namespace

// The empty string stands in for a missing function, which lets Compare order symbols that have
// none without a null check.
std::string Symbol::Name() const { return Function != nullptr ? Function->Name : ""; }

ErrorPtr Symbol::FillScope(ast::Scope& scope) const {
  // Every name is checked before anything is bound, so a refused fill leaves
  // the level as it was.
  std::vector<std::string> names;
  if (Packages.has_value()) {
    for (const auto& [path, pkg] : *Packages) {
      if (pkg == nullptr) continue;
      // The package path counts as a name too: a global or declaration spelled like the path is
      // refused as a duplicate. An empty path is left out.
      if (!pkg->Path.empty()) names.push_back(pkg->Path);
      for (const auto& d : pkg->Declarations) collectDeclarationNames(d, names);
    }
  }
  for (const auto& g : GlobalUsages) {
    if (g != nullptr) names.push_back(g->Name);
  }
  std::set<std::string> seen;
  for (size_t i = 0; i < names.size(); ++i) {
    // Two clashes are caught here: a name the level already holds, and a name this symbol supplies
    // twice. With package "pkg" declaring pkg/T and globals pkg/G and pkg/T, the list is pkg,
    // pkg/T, pkg/G, pkg/T, and the fourth insert fails.
    if (scope.GetLocal(names[i]) != nullptr || !seen.insert(names[i]).second) {
      return errors::NewInternalError(errors::ErrMalformedData, base::MakeData(names[i]));
    }
  }
  if (Packages.has_value()) scope.AddDeclarations(*Packages);
  for (const auto& g : GlobalUsages) {
    // The name is bound to the variable's type, not to the variable node, so a lookup of a global
    // yields a type directly.
    if (g != nullptr) scope.Add(g->Name, g->Type);
  }
  return nullptr;
}

// The scope is returned together with the error, so callers have to test ok() before they use the
// value.
base::Result<ast::Scope> Symbol::Scope() const {
  ast::Scope scope = ast::NewScope();
  ErrorPtr err = FillScope(scope);
  return base::Result<ast::Scope>(std::move(scope), err);
}

ErrorPtr Symbol::Verify(ast::Scope* scope) const {
  // Declared outside the branch because scope may point into it until the last check of this
  // method has run.
  std::optional<ast::Scope> own;
  if (scope == nullptr) {
    auto s = Scope();
    if (!s.ok()) return s.err;
    own.emplace(std::move(s.value));
    scope = &*own;
  }
  if (ErrorPtr err = ast::WalkVerify(*scope, Function)) return err;
  if (CoverageStructure != nullptr) {
    if (ErrorPtr err = CoverageStructure->Verify()) {
      // A coverage error is wrapped with the function's location, since the inner error comes from
      // a structure outside the walk. Errors of the other parts are passed on as they are.
      return errors::NewInternalError(err, base::MakeData(PrettyValue::String(CoverageStructure->Location.String(),
                                                                               "location.Function")));
    }
  }
  if (Packages.has_value()) {
    if (ErrorPtr err = Packages->Verify(*scope)) return err;
  }
  for (const auto& g : GlobalUsages) {
    if (g == nullptr) continue;
    if (ErrorPtr err = g->Verify(*scope)) return err;
  }
  return nullptr;
}

void Symbol::AddDeclaration(const std::string& fqn, const ast::DeclarationPtr& d) {
  // The table is made on first use. Until then Packages stays absent, which WriteJson writes as
  // null, while a present but empty table is written as {}.
  if (!Packages.has_value()) Packages = ast::NewSymbolTable();
  Packages->AddDeclaration(fqn, d);
}

std::map<std::string, std::set<std::string>> Symbol::Dependencies() const {
  std::map<std::string, std::set<std::string>> out;
  if (!Packages.has_value()) return out;
  for (const auto& [path, pkg] : *Packages) {
    if (pkg == nullptr || !pkg->Dependencies.has_value()) continue;
    // Names are merged as a set: packages with {fmt, os} and {os} for the same language give {fmt,
    // os}. A language listed with no names still gets an entry.
    for (const auto& [language, names] : *pkg->Dependencies) out[language].insert(names.begin(), names.end());
  }
  return out;
}

int Symbol::Compare(const Symbol* a, const Symbol* b) {
  // Both pointers are dereferenced below, so an absent symbol has to be settled here first.
  if (auto c = CompareAbsent(a, b)) return *c;
  // The file outranks the name: pkg/A in a.go sorts after pkg/B in 0.go. Names are compared when
  // the files are equal.
  if (int c = ProjectFile::Compare(a->File.get(), b->File.get())) return c;
  return ast::CompareText(a->Name(), b->Name());
}

// The keys are written by hand in ascending order, so a new member has to be inserted at its
// sorted place. Absent values become null, which UnmarshalJSON keeps apart from empty ones.
void Symbol::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  w.Key("CoverageStructure");
  if (CoverageStructure != nullptr) {
    const auto& c = *CoverageStructure;
    w.BeginObject();
    w.Key("Location");
    WriteRangeJson(w, c.Location);
    w.Key("Lines").BeginArray();
    // A null line table is written as [], unlike the other absent values, so it reads back as a
    // present, empty table.
    if (c.Lines != nullptr) {
      for (auto l : *c.Lines) w.Uint(l);
    }
    w.EndArray();
    w.Key("Block");
    // A std::function is used because the lambda calls itself for nested statements, which needs a
    // name it can capture.
    std::function<void(const std::shared_ptr<ast::location::Statement>&)> statement =
        [&](const std::shared_ptr<ast::location::Statement>& s) {
          if (s == nullptr) {
            w.Null();
            return;
          }
          w.BeginObject();
          w.Key("Location");
          WriteRangeJson(w, s->Location);
          w.Key("Statements");
          // Absent statements give null and an empty list gives [], so the two stay distinct when
          // read back.
          if (s->Statements.has_value()) {
            w.BeginArray();
            for (const auto& child : *s->Statements) statement(child);
            w.EndArray();
          } else {
            w.Null();
          }
          w.EndObject();
        };
    statement(c.Block);
    w.EndObject();
  } else {
    w.Null();
  }
  WriteOptionalRecord(w, "File", File);
  w.Key("Function");
  WriteNodeJson(w, Function);
  w.Key("GlobalUsages");
  if (GlobalUsages.IsNil()) {
    w.Null();
  } else {
    w.BeginArray();
    for (const auto& g : GlobalUsages) WriteNodeJson(w, g);
    w.EndArray();
  }
  w.Key("ID").Uint(ID);
  w.Key("LinkedFiles");
  if (LinkedFiles.has_value()) {
    w.BeginObject();
    // The set is written as an object whose keys are the file names and whose values are empty
    // objects, for example {"pkg/g.go":{}}.
    for (const auto& f : *LinkedFiles) w.Key(f).BeginObject().EndObject();
    w.EndObject();
  } else {
    w.Null();
  }
  WriteOptionalRecord(w, "Metrics", Metrics);
  w.Key("Packages");
  if (Packages.has_value()) {
    w.BeginObject();
    for (const auto& [path, pkg] : *Packages) {
      // The key is the table's own key, which need not equal the package's Path.
      w.Key(path);
      WriteNodeJson(w, pkg);
    }
    w.EndObject();
  } else {
    w.Null();
  }
  w.Key("ProjectID").Uint(ProjectID);
  w.EndObject();
}

namespace {

ErrorPtr readStatement(const nlohmann::json& v, std::shared_ptr<ast::location::Statement>& out, int depth) {
  using namespace jsonread;
  if (v.is_null()) {
    out = nullptr;
    return nullptr;
  }
  if (!v.is_object()) return mismatch(v, "location.Statement");
  // The depth starts at 0 for the outermost block, so a statement at exactly kMaxNodeDepth is
  // still read and one level more is an error. This bounds the recursion on deeply nested input. A
  // null is accepted before the check.
  if (depth > ast::kMaxNodeDepth) return base::NewError("exceeded max depth");
  out = std::make_shared<ast::location::Statement>();
  if (const json* location = member(v, "Location")) {
    auto r = ReadRangeJson(*location);
    if (!r.ok()) return r.err;
    out->Location = r.value;
  }
  if (const json* children = member(v, "Statements")) {
    if (!children->is_array()) return mismatch(*children, "[]*location.Statement");
    // The list is made present before the loop, so that [] stays an empty list instead of an
    // absent one.
    out->Statements.emplace();
    for (const auto& child : *children) {
      std::shared_ptr<ast::location::Statement> s;
      if (ErrorPtr err = readStatement(child, s, depth + 1)) return err;
      out->Statements->push_back(std::move(s));
    }
  }
  return nullptr;
}

}  // namespace

ErrorPtr Symbol::UnmarshalJSON(std::string_view data) {
  using namespace jsonread;
  // With exceptions turned off, the parser reports bad input as a discarded value, which the next
  // line turns into an error.
  json v = json::parse(data, nullptr, false);
  if (v.is_discarded()) return base::NewError("invalid character in JSON input");
  if (v.is_null()) {
    *this = Symbol();
    return nullptr;
  }
  if (!v.is_object()) return mismatch(v, "model.Symbol");
  // Looking the key up with find separates a missing key, which leaves the field alone, from an
  // explicit null, which clears it. Fields are replaced one after another, so an error further
  // down leaves the earlier ones already changed.
  if (auto it = v.find("CoverageStructure"); it != v.end()) {
    CoverageStructure = nullptr;
    if (!it->is_null()) {
      if (!it->is_object()) return mismatch(*it, "location.Function");
      auto c = std::make_shared<ast::location::Function>();
      if (const json* location = member(*it, "Location")) {
        auto r = ReadRangeJson(*location);
        if (!r.ok()) return r.err;
        c->Location = r.value;
      }
      if (const json* lines = member(*it, "Lines")) {
        if (!lines->is_array()) return mismatch(*lines, "[]uint64");
        auto table = std::make_shared<std::vector<uint64_t>>();
        for (const auto& l : *lines) {
          uint64_t n = 0;
          if (ErrorPtr err = readInteger(&l, n)) return err;
          table->push_back(n);
        }
        c->Lines = std::move(table);
      }
      if (const json* block = member(*it, "Block")) {
        if (ErrorPtr err = readStatement(*block, c->Block, 0)) return err;
      }
      CoverageStructure = std::move(c);
    }
  }
  if (auto it = v.find("File"); it != v.end()) {
    File = nullptr;
    if (!it->is_null()) {
      File = std::make_shared<ProjectFile>();
      if (ErrorPtr err = File->ReadJson(*it)) return err;
    }
  }
  if (auto it = v.find("Function"); it != v.end()) {
    // The AST reader takes text, so the parsed member is serialised again before it is handed
    // over.
    auto f = ast::UnmarshalJSONFunction(it->dump());
    if (!f.ok()) return f.err;
    Function = f.value;
  }
  if (auto it = v.find("GlobalUsages"); it != v.end()) {
    GlobalUsages = ast::NodeList<ast::Variable>();
    if (!it->is_null()) {
      if (!it->is_array()) return mismatch(*it, "[]*ast.Variable");
      // Marks the list as present even if the array is empty, so that it is written back as [] and
      // not null.
      GlobalUsages.SetPresent();
      for (const auto& g : *it) {
        auto variable = ast::UnmarshalJSONVariable(g.dump());
        if (!variable.ok()) return variable.err;
        GlobalUsages.push_back(variable.value);
      }
    }
  }
  if (ErrorPtr err = readInteger(member(v, "ID"), ID)) return err;
  if (auto it = v.find("LinkedFiles"); it != v.end()) {
    LinkedFiles.reset();
    if (!it->is_null()) {
      if (!it->is_object()) return mismatch(*it, "map[string]struct {}");
      LinkedFiles.emplace();
      // The keys carry the file names; the values are ignored.
      for (const auto& [name, value] : it->items()) LinkedFiles->insert(name);
    }
  }
  if (auto it = v.find("Metrics"); it != v.end()) {
    Metrics = nullptr;
    if (!it->is_null()) {
      Metrics = std::make_shared<metrics::Symbol>();
      if (ErrorPtr err = Metrics->ReadJson(*it)) return err;
    }
  }
  if (auto it = v.find("Packages"); it != v.end()) {
    Packages.reset();
    if (!it->is_null()) {
      if (!it->is_object()) return mismatch(*it, "ast.SymbolTable");
      Packages = ast::NewSymbolTable();
      for (const auto& [path, value] : it->items()) {
        auto node = ast::UnmarshalJSON(value.dump());
        if (!node.ok()) return node.err;
        auto pkg = std::dynamic_pointer_cast<ast::Package>(node.value);
        // A node of another kind is an error, but a null node is stored as a null package, which
        // FillScope and Dependencies skip.
        if (node.value != nullptr && pkg == nullptr) {
          return errors::NewInternalError(errors::ErrFormatTypeCastOfUnexpectedType, node.value);
        }
        (*Packages)[path] = pkg;
      }
    }
  }
  return readInteger(member(v, "ProjectID"), ProjectID);
}

// A short form for messages: coverage, packages, global usages and linked files are left out.
PrettyValue Symbol::ToPretty() const {
  return PrettyValue::Record("model.Symbol",
                             {{"ProjectID", PrettyValue::Uint(ProjectID)},
                              {"ID", PrettyValue::Uint(ID)},
                              {"File", File != nullptr ? PrettyValue::Pointer(File->ToPretty()) : PrettyValue::Nil()},
                              {"Function", Function != nullptr ? PrettyValue::Pointer(Function->ToPretty()) : PrettyValue::Nil()},
                              {"Metrics", Metrics != nullptr ? PrettyValue::Pointer(Metrics->ToPretty()) : PrettyValue::Nil()}});
}

}  // namespace quillmark::model
