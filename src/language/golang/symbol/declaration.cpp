// Pass 1 of the Go translation: the top-level declarations of one file
// (functions, methods, struct types, aliases) as model declarations, bound in
// the global scope level, and the body hand-over of pass 3.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "language/golang/ast/load.h"
#include "language/golang/symbol/transpiler.h"
#include "language/golang/symbol/internal.h"
#include "log/log.h"
#include "model/ast/names.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"

namespace quillmark::language::golang::symbol {

namespace errs = model::errors;

namespace {

// Go knows just two levels, so a name that is not exported is visible in its whole package.
mast::Modifier visibility(const std::string& name) {
  return isExported(name) ? mast::ModifierVisibilityPublic : mast::ModifierVisibilityPackagePrivate;
}

// Looks at the global level alone, so a local of the same name is no clash. A scope without a
// global level has nothing bound.
bool boundGlobally(mast::Scope& scope, const std::string& name) {
  return scope.GlobalIndex() >= 0 && scope.GetFromLevel(name, scope.GlobalIndex()) != nullptr;
}

}  // namespace

// Go's rule: the first code point, not the first byte, must be an upper-case letter. "Max" and
// "Élan" are exported, "max" and "_Max" are not.
bool isExported(const std::string& name) {
  if (name.empty()) return false;
  int32_t i = 0;
  UChar32 c = 0;
  U8_NEXT(name.data(), i, static_cast<int32_t>(name.size()), c);
  // U8_NEXT sets c to a negative value for broken UTF-8, which then counts as not exported.
  return c >= 0 && u_isupper(c);
}

// The prefix of this package's model names. The path "." says nothing about the package, so its
// name stands in; without a package the prefix is empty.
std::string transpiler::packagePath() const {
  if (Package == nullptr) return "";
  return Package->Path() == "." ? Package->Name() : Package->Path();
}

// Collects errors rather than stopping at the first: a declaration that fails is left out, and the
// others of the file are still translated. Functions and types are bound in the scope by the
// handlers called here, before they are added to the package.
std::vector<ErrorPtr> transpiler::handleFileSignatures(const mast::PackagePtr& package,
                                                       const std::shared_ptr<model::AnalyzeFile>& file,
                                                       const goast::File& tree) {
  log::Debugf("Handle file %q", file != nullptr && file->File != nullptr ? file->File->Path : std::string());
  std::vector<ErrorPtr> errors;
  auto& files = PackageFiles[package];
  files.push_back(fileDeclaration{file, {}, File});
  // The file's record exists before the loop, so a file without usable functions has one too. The
  // loop reaches it by this index to add functions.
  const size_t fileIndex = files.size() - 1;

  for (const auto& decl : tree.decls) {
    // The skip below needs a missing receiver, so a method that happens to be named init is
    // translated like any other.
    if (const auto* funcDecl = goast::As<goast::FuncDecl>(decl.get())) {
      // Package initialisers and blank functions cannot be called: no target.
      if (funcDecl->recv == nullptr && funcDecl->name != nullptr &&
          (funcDecl->name->name == "init" || funcDecl->name->name == "_")) {
        continue;
      }
      auto fn = handleFuncDeclSignature(file, *funcDecl);
      if (!fn.ok()) {
        errors.push_back(fn.err);
        continue;
      }
      // A method is no declaration of the package itself: it is found by its scope name, which
      // includes the receiver's type, and through the function list of its file.
      if (funcDecl->recv == nullptr) {
        if (ErrorPtr err = package->AddDeclaration(fn.value)) {
          errors.push_back(err);
          // Its symbol record exists already: keep it from being offered.
          Taint(fn.value, err);
          continue;
        }
      }
      // These records are written after the last step that can fail, so a rejected function never
      // enters the file's function list. Note the keys: the source file is stored under the syntax
      // node, the other records under the model function.
      FileOfDeclaration[fn.value] = file;
      PackageFiles[package][fileIndex].FunctionDeclarations.push_back(functionDeclaration{funcDecl, fn.value});
      Declarations[fn.value] = funcDecl;
      SourceOfDeclaration[funcDecl] = File;
    } else if (const auto* genDecl = goast::As<goast::GenDecl>(decl.get())) {
      auto d = handleGenDecl(package, *genDecl);
      if (!d.ok()) {
        errors.push_back(d.err);
        continue;
      }
      // An import gives a null declaration without an error.
      if (d.value == nullptr) continue;
      if (ErrorPtr err = package->AddDeclaration(d.value)) {
        errors.push_back(err);
        continue;
      }
      FileOfDeclaration[d.value] = file;
    } else {
      // Reached by a null entry as well as by a declaration that is neither a function nor a
      // general one.
      errors.push_back(internalError(
          errs::ErrUnknownNode, base::MakeData(decl != nullptr ? goast::ReadableAST(*decl) : std::string("<nil>"))));
    }
  }
  return errors;
}

// Translates a function's head; the body is left for later. The method's own writes to the scope,
// the locations and the symbol table come at the end, so a head that fails leaves none of them
// behind.
base::Result<mast::FunctionPtr> transpiler::handleFuncDeclSignature(const std::shared_ptr<model::AnalyzeFile>& file,
                                                                    const goast::FuncDecl& decl) {
  const std::string written = decl.name != nullptr ? decl.name->name : std::string();
  log::Debugf("Handle signature function %q", written);

  auto symbol = std::make_shared<model::Symbol>();
  auto fn = std::make_shared<mast::Function>();
  symbol->Function = fn;
  if (file != nullptr) symbol->File = file->File;
  fn->Modifier = visibility(written);
  // A function without a receiver is static in the model; a method is not.
  if (decl.recv == nullptr) fn->Modifier = fn->Modifier | mast::ModifierStatic;

  if (decl.recv != nullptr) {
    // Go allows exactly one receiver. Its name may be missing, as in "func (T) M()", and is then
    // the empty string.
    if (decl.recv->list.size() != 1 || decl.recv->list[0] == nullptr || decl.recv->list[0]->names.size() > 1) {
      return internalError(errs::ErrUnsupportedASTNode, base::MakeData(goast::ReadableAST(decl)));
    }
    const goast::Field& field = *decl.recv->list[0];
    auto type = handleType(field.type.get());
    if (!type.ok()) return type.err;
    auto receiver = std::make_shared<mast::Variable>();
    receiver->Name = field.names.empty() || field.names[0] == nullptr ? std::string() : field.names[0]->name;
    receiver->Type = type.value;
    fn->Receiver = receiver;
    mast::TypePtr base = type.value;
    // Only the name is built from the type below the pointer; the receiver keeps its pointer type.
    // Methods on T and *T thus share one set of names, as in Go, and a method declared on both is
    // caught as a duplicate.
    if (auto pointer = std::dynamic_pointer_cast<mast::TypePointer>(base)) base = pointer->Type;
    auto ref = std::dynamic_pointer_cast<mast::TypeReference>(base);
    if (ref == nullptr) {
      std::string typeText = type.value != nullptr ? type.value->String() : std::string("<nil>");
      return internalError(errs::ErrUnsupportedASTNode,
                                    base::MakeData(typeText + "\n" + goast::ReadableAST(decl)));
    }
    fn->Name = mast::JoinSymbolAndIdentifier(ref->Name, written);
  } else {
    fn->Name = mast::JoinPackageAndIdentifier(packagePath(), written);
  }

  const goast::FuncType* type = decl.type_expr.get();
  auto parameters = handleFunctionParameters(type != nullptr ? type->params.get() : nullptr);
  if (!parameters.ok()) return parameters.err;
  fn->Parameters = std::move(parameters.value);
  auto results = handleFunctionReturns(type != nullptr ? type->results.get() : nullptr);
  if (!results.ok()) return results.err;
  fn->Returns = std::move(results.value);

  // Checked before the name is bound, so the first declaration keeps it and the later one is
  // reported.
  if (boundGlobally(*Scope, fn->Name)) return internalError(errs::ErrNameAlreadyDefined, fn);

  DeclarationLocations[fn] = static_cast<uint64_t>(decl.pos);
  Scope->AddGlobal(fn->Name, fn);
  auto analyzeSymbol = std::make_shared<model::AnalyzeSymbol>();
  // Assigns just the file part of the record; the symbol is set on the next line.
  if (file != nullptr) static_cast<model::AnalyzeFile&>(*analyzeSymbol) = *file;
  analyzeSymbol->Symbol = symbol;
  Symbols.Set(fn, analyzeSymbol);
  return fn;
}

// The lists stay absent when nothing is in them: the model tells a function
// without parameters or results by absent lists.
base::Result<mast::NodeList<mast::Variable>> transpiler::handleFunctionParameters(const goast::FieldList* params) {
  mast::NodeList<mast::Variable> list;
  if (params == nullptr) return list;
  for (const auto& field : params->list) {
    if (field == nullptr) continue;
    auto vars = handleParameter(*field);
    if (!vars.ok()) return vars.err;
    for (auto& v : vars.value) list.push_back(v);
  }
  return list;
}

// Results go straight to handleField because Go lets them be unnamed, while parameters pass
// through handleParameter, which demands a name.
base::Result<mast::NodeList<mast::Variable>> transpiler::handleFunctionReturns(const goast::FieldList* results) {
  mast::NodeList<mast::Variable> list;
  if (results == nullptr) return list;
  for (const auto& field : results->list) {
    if (field == nullptr) continue;
    auto vars = handleField(*field);
    if (!vars.ok()) return vars.err;
    for (auto& v : vars.value) list.push_back(v);
  }
  return list;
}

base::Result<mast::NodeList<mast::Variable>> transpiler::handleParameter(const goast::Field& field) {
  // "func f(int)" fails here. A blank parameter "_" passes, since it is a written name.
  if (field.names.empty()) return errs::ErrParameterMustHaveAName;
  return handleField(field);
}

// Gives one variable per name: "a, b int" yields two, and an unnamed field yields one with an
// empty name. All variables of a field share a single type node, so changing that node in place
// would change each of them.
base::Result<mast::NodeList<mast::Variable>> transpiler::handleField(const goast::Field& field) {
  auto type = handleType(field.type.get());
  if (!type.ok()) return type.err;
  auto list = mast::NodeList<mast::Variable>::Empty();
  auto add = [&](std::string name) {
    auto v = std::make_shared<mast::Variable>();
    v->Name = std::move(name);
    v->Type = type.value;
    list.push_back(v);
  };
  if (field.names.empty()) add("");
  for (const auto& name : field.names) add(name != nullptr ? name->name : std::string());
  return list;
}

// Accepts a type declaration with exactly one spec. Constants, variables and a group such as "type
// (A int; B int)" are errors, while an import is a null result.
base::Result<mast::DeclarationPtr> transpiler::handleGenDecl(const mast::DeclarationPtr& /*parent*/,
                                                             const goast::GenDecl& decl) {
  if (decl.tok == "import") return mast::DeclarationPtr{};
  if (decl.tok != "type" || decl.specs.size() != 1) {
    return internalError(errs::ErrUnsupportedTypeDeclaration, base::MakeData(goast::ReadableAST(decl)));
  }
  const auto* spec = goast::As<goast::TypeSpec>(decl.specs[0].get());
  if (spec == nullptr) {
    return internalError(errs::ErrUnsupportedTypeDeclaration, base::MakeData(goast::ReadableAST(decl)));
  }
  auto d = handleTypeSpec(*spec);
  if (!d.ok()) return d.err;
  DeclarationLocations[d.value] = static_cast<uint64_t>(decl.tok_pos);
  (void)Dependencies[d.value];
  const std::string name = d.value->DeclarationName();
  // A type shares the global level with functions, so a function of the same qualified name
  // clashes too.
  if (boundGlobally(*Scope, name)) return internalError(errs::ErrNameAlreadyDefined, d.value);
  Scope->AddGlobal(name, d.value);
  return d.value;
}

// The form of the right-hand side decides: a plain name gives an alias, a struct type gives a
// struct, and other forms such as maps, slices or "time.Duration" are errors.
base::Result<mast::DeclarationPtr> transpiler::handleTypeSpec(const goast::TypeSpec& spec) {
  const std::string written = spec.name != nullptr ? spec.name->name : std::string();
  const std::string name = mast::JoinPackageAndIdentifier(packagePath(), written);

  // "type ID string" and "type ID = string" both become an alias, as the code does not ask which
  // was written. The reference holds the name as it stands in the source, without a package
  // prefix.
  if (const auto* ident = goast::As<goast::Ident>(spec.type_expr.get())) {
    log::Debugf("Handle alias %q", name);
    auto alias = std::make_shared<mast::TypeAlias>();
    alias->Name = name;
    auto ref = std::make_shared<mast::TypeReference>();
    ref->Name = ident->name;
    alias->Type = ref;
    return mast::DeclarationPtr(alias);
  }
  if (const auto* structType = goast::As<goast::StructType>(spec.type_expr.get())) {
    log::Debugf("Handle struct %q", name);
    auto result = std::make_shared<mast::TypeStruct>();
    result->Name = name;
    if (structType->fields != nullptr) {
      for (const auto& field : structType->fields->list) {
        if (field == nullptr) continue;
        auto type = handleType(field->type.get());
        if (!type.ok()) return type.err;
        // "X, Y int" adds two fields that share one type node.
        if (!field->names.empty()) {
          for (const auto& n : field->names) {
            if (ErrorPtr err = handleFieldOfStruct(result, n != nullptr ? n->name : std::string(), type.value,
                                                   *field, false)) {
              return err;
            }
          }
          continue;
        }
        // A field without names is embedded. Go names it after its type without the package, so
        // the type must be a named one to supply that name.
        auto named = std::dynamic_pointer_cast<mast::TypeNamed>(type.value);
        if (named == nullptr) {
          return internalError(errs::ErrUnsupportedTypeDeclaration,
                                        base::MakeData(goast::ReadableAST(*field)));
        }
        if (ErrorPtr err = handleFieldOfStruct(result, mast::FunctionName(named->TypeName()), type.value, *field,
                                               true)) {
          return err;
        }
      }
    }
    return mast::DeclarationPtr(result);
  }
  return internalError(errs::ErrUnsupportedTypeDeclaration, base::MakeData(goast::ReadableAST(spec)));
}

// Adds one field to the struct. A field the struct refuses is not recorded as embedded either.
ErrorPtr transpiler::handleFieldOfStruct(const mast::TypeStructPtr& structType, const std::string& name,
                                         const mast::TypePtr& type, const goast::Field& /*node*/, bool embedded) {
  auto v = std::make_shared<mast::Variable>();
  v->Name = name;
  v->Type = type;
  v->Modifier = visibility(name);
  if (ErrorPtr err = structType->AddDeclaration(v)) return err;
  // desugarStructMemberAccess searches these lists, in the order written here, to turn a promoted
  // member into the full path through its embedded fields.
  if (embedded) EmbeddedFields[structType].push_back(v);
  return nullptr;
}

// Gives the translated block together with its coverage tree, or an error with neither. A function
// declared without a body has all three parts null, which is no failure.
FuncDeclBody transpiler::handleFuncDeclBody(const goast::BlockStmt* body) {
  if (body == nullptr) return {};
  auto block = handleStatementBlock(*body);
  if (!block.ok()) return {nullptr, nullptr, block.err};
  // The coverage tree needs the source file to turn node positions into lines and columns.
  if (File == nullptr) return {nullptr, nullptr, internalError(errs::ErrUnknownLocation)};
  auto coverage = coverageStructureOfNode(*File, body);
  if (!coverage.ok()) return {nullptr, nullptr, coverage.err};
  return {block.value, coverage.value, nullptr};
}

}  // namespace quillmark::language::golang::symbol
