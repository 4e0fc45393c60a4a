// Tests only: explores a hand-built program-model function of a Go package
// with the engine and z3, for what the Go translation does not produce
// (calls through interfaces, which the engine answers with mocks).
//
//   namespace gm = testing::gomodel;
//   auto shape = gm::Interface("example/p/Shape", {gm::Method("example/p/Shape", "Area", {}, {gm::Int()})});
//   auto f = gm::Func("example/p/Big", {gm::Param("s", gm::Ref("example/p/Shape"))}, {gm::Int()}, body);
//   auto r = testing::exploreModel(f, shape.declarations());
//
// The fixture has the shape the Go translation gives its own functions:
// qualified names ("example/p/Big", methods "example/p/T//M"), functions
// static, `int` a reference to the standard library's alias, literals typed
// with their 64-bit primitive, lists absent when empty. The declarations
// become the package "example/p" of the symbol in the given order (a type
// before its methods), the function itself last; the package depends on
// the Go standard library, which is saved into a fresh cache.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ast/kinds.h"
#include "model/ast/test_nodes.h"
#include "model/symbol.h"
#include "symbolicexecution/test_explore.h"

namespace quillmark::symbolicexecution::testing {

namespace gomodel {

namespace ast = model::ast;

inline std::shared_ptr<ast::TypeReference> Ref(std::string name) { return ast::testing::Ref(std::move(name)); }
// Go's int: a reference to the standard library's alias.
inline std::shared_ptr<ast::TypeReference> Int() { return Ref("int"); }
// An untyped Go integer constant as the translation types it.
inline std::shared_ptr<ast::Literal> IntLit(int64_t v) {
  return ast::testing::Lit(std::to_string(v), ast::testing::Prim("int", 64));
}
inline std::shared_ptr<ast::Identifier> Ident(std::string name) { return ast::testing::Ident(std::move(name)); }
inline std::shared_ptr<ast::Variable> Param(std::string name, ast::TypePtr type) {
  return ast::testing::Var(std::move(name), std::move(type));
}

using ast::testing::Bin;
// x++
inline std::shared_ptr<ast::ExpressionUnary> Inc(std::string name) { return ast::testing::Un("x++", Ident(std::move(name))); }
// receiver.name() without arguments: the argument list stays absent.
inline std::shared_ptr<ast::Call> MethodCall(ast::ExpressionPtr receiver, std::string name) {
  auto select = std::make_shared<ast::ExpressionSelect>();
  select->Element = std::move(receiver);
  select->Selector = std::move(name);
  auto call = std::make_shared<ast::Call>();
  call->Function = std::move(select);
  return call;
}

inline std::shared_ptr<ast::StatementBlock> Block(std::vector<ast::StatementPtr> list) {
  auto b = std::make_shared<ast::StatementBlock>();
  for (auto& s : list) b->List.push_back(std::move(s));
  return b;
}
inline std::shared_ptr<ast::StatementIf> If(ast::ExpressionPtr condition, std::vector<ast::StatementPtr> body) {
  auto s = std::make_shared<ast::StatementIf>();
  s->Condition = std::move(condition);
  s->Body = Block(std::move(body));
  return s;
}
inline std::shared_ptr<ast::StatementReturn> Return(ast::ExpressionPtr value) {
  auto s = std::make_shared<ast::StatementReturn>();
  s->Returns.push_back(std::move(value));
  return s;
}
// name := value, with the type the translation infers.
inline std::shared_ptr<ast::StatementDeclaration> Define(std::string name, ast::TypePtr type,
                                                         ast::ExpressionPtr value) {
  auto s = std::make_shared<ast::StatementDeclaration>();
  s->Name.push_back(std::move(name));
  s->Type.push_back(std::move(type));
  s->Value.push_back(std::move(value));
  return s;
}
// for init; condition; post { body } as the translation writes it: a block
// holding the initialisation and the loop.
inline std::shared_ptr<ast::StatementBlock> For(ast::StatementPtr init, ast::ExpressionPtr condition,
                                                ast::StatementPtr post, std::vector<ast::StatementPtr> body) {
  auto loop = std::make_shared<ast::StatementLoop>();
  loop->PreCondition = std::move(condition);
  loop->Body = Block(std::move(body));
  loop->Post = std::move(post);
  return Block({std::move(init), loop});
}

// A Go function of the package: static, one unnamed variable per result.
inline std::shared_ptr<ast::Function> Func(std::string name, std::vector<ast::VariablePtr> parameters,
                                           std::vector<ast::TypePtr> results, ast::StatementBlockPtr body) {
  auto f = ast::testing::Func(std::move(name), nullptr, ast::ModifierStatic);
  for (auto& p : parameters) f->Parameters.push_back(std::move(p));
  for (auto& r : results) f->Returns.push_back(ast::testing::Var("", std::move(r)));
  f->Body = std::move(body);
  return f;
}

// A method of an interface: abstract, without body, named
// "<interface>//<name>", with a receiver of the interface type. The receiver
// is named ("this"): the engine answers only calls of named receivers from a
// mock.
inline std::shared_ptr<ast::Function> Method(const std::string& interfaceName, const std::string& name,
                                             std::vector<ast::VariablePtr> parameters,
                                             std::vector<ast::TypePtr> results) {
  auto f = ast::testing::Func(interfaceName + "//" + name, Ref(interfaceName), ast::ModifierAbstract);
  for (auto& p : parameters) f->Parameters.push_back(std::move(p));
  for (auto& r : results) f->Returns.push_back(ast::testing::Var("", std::move(r)));
  return f;
}

// An interface type (interface and abstract, as the model demands) and its
// methods, as declarations for exploreModel.
struct InterfaceDeclarations {
  std::shared_ptr<ast::TypeStruct> type;
  std::vector<std::shared_ptr<ast::Function>> methods;

  [[nodiscard]] std::vector<ast::DeclarationPtr> declarations() const {
    std::vector<ast::DeclarationPtr> out{type};
    out.insert(out.end(), methods.begin(), methods.end());
    return out;
  }
};
inline InterfaceDeclarations Interface(std::string name, std::vector<std::shared_ptr<ast::Function>> methods) {
  return {ast::testing::Struct(std::move(name), ast::ModifierInterface | ast::ModifierAbstract), std::move(methods)};
}

}  // namespace gomodel

// Explores function, a function of the Go package "example/p" declared with
// declarations (types before their methods). The record's symbol is the one
// analysed; err is set when the standard library cannot be saved.
inline Explored exploreModel(const model::ast::FunctionPtr& function,
                             const std::vector<model::ast::DeclarationPtr>& declarations,
                             uint64_t timeoutSeconds = kExploreBudgetSeconds) {
  registerGoAdapterOnce();
  Explored out;
  language::testing::TempDir cache;
  auto adapter = language::AdapterWithLanguage(model::language::LanguageGolang);
  if (auto err = language::SaveStandardLibrary(cache.path(), *adapter)) {
    out.err = err;
    return out;
  }

  auto project = std::make_shared<model::Project>();
  project->Configuration = std::make_shared<model::ProjectConfiguration>();
  project->Configuration->TestGeneration.TimeoutInSeconds = timeoutSeconds;

  auto file = std::make_shared<model::ProjectFile>();
  file->Project = project;
  file->Path = "src/example/p/p.go";
  file->Language = model::language::LanguageGolang;
  file->Package = "example/p";

  auto symbol = std::make_shared<model::Symbol>();
  symbol->File = file;
  symbol->Function = function;
  for (const auto& d : declarations) symbol->AddDeclaration(d->DeclarationName(), d);
  symbol->AddDeclaration(function->Name, function);
  (*symbol->Packages)[file->Package]->AddDependency(adapter->ID(), "stdlib");

  auto analyzeSymbol = std::make_shared<model::AnalyzeSymbol>();
  analyzeSymbol->Project = project;
  analyzeSymbol->LanguageID = model::language::LanguageIDGolang;
  analyzeSymbol->File = file;
  analyzeSymbol->Symbol = symbol;
  out.symbol = analyzeSymbol;
  out.symbols.push_back(analyzeSymbol);

  static_cast<AnalyzeResultValue&>(out) = analyzeWithDependencies(cache.path(), analyzeSymbol);
  return out;
}

}  // namespace quillmark::symbolicexecution::testing
