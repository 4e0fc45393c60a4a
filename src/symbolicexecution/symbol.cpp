// Symbol set-up: the first path of the analysed function, from which every
// other path is forked, and the pinning of input fields a test cannot set.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "language/adapter.h"
#include "log/log.h"
#include "model/ast/builders.h"
#include "model/ast/getter_setter.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/errors.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {

// Whether e creates a new object: a call of a constructor.
bool isObjectCreation(ast::Scope& scope, const ast::ExpressionPtr& e) {
  auto call = std::dynamic_pointer_cast<ast::Call>(e);
  if (call == nullptr) return false;
  auto name = std::dynamic_pointer_cast<ast::Identifier>(call->Function);
  if (name == nullptr) return false;
  auto lookup = scope.GetFunctionByName(nullptr, name->Name);
  return lookup.err == nullptr && lookup.function != nullptr && lookup.function->IsConstructor();
}

// The fields of st that its instance initializers (the declarations'
// initializers) assign a new object to, at their top level.
std::set<std::string> fieldsMadeByInitializers(ast::Scope& scope, ast::TypeStruct& st) {
  std::set<std::string> made;
  for (const auto& f : st.Methods(scope)) {
    if (f == nullptr || !f->IsInitializer() || f->IsStatic() || f->Body == nullptr) continue;
    std::vector<ast::StatementPtr> list = f->Body->List.Items();
    for (size_t i = 0; i < list.size(); ++i) {
      if (auto block = std::dynamic_pointer_cast<ast::StatementBlock>(list[i])) {
        auto items = block->List.Items();
        list.insert(list.end(), items.begin(), items.end());
        continue;
      }
      auto assign = std::dynamic_pointer_cast<ast::ExpressionBinary>(list[i]);
      if (assign == nullptr || assign->Operator != ast::ExpressionBinaryOperatorKind::Assign) continue;
      auto target = std::dynamic_pointer_cast<ast::ExpressionSelect>(assign->X);
      if (target == nullptr) continue;
      auto self = std::dynamic_pointer_cast<ast::Identifier>(target->Element);
      if (self == nullptr || self->Name != "this" || !isObjectCreation(scope, assign->Y)) continue;
      made.insert(target->Selector);
    }
  }
  return made;
}

std::shared_ptr<ast::SMTComment> comment(std::string text) {
  auto c = std::make_shared<ast::SMTComment>();
  c->Comment = std::move(text);
  return c;
}

// The body the first path runs: the static initializers, the callback that
// records which globals they assigned, then the function's own body.
ast::StatementBlockPtr entryBlock(const std::vector<ast::StatementPtr>& initializers, const ast::StatementBlockPtr& body) {
  const bool debug = log::IsLevelDebug();
  auto block = std::make_shared<ast::StatementBlock>();
  if (debug) block->List.push_back(comment("Static initializers begin here."));
  for (const auto& s : initializers) block->List.push_back(s);
  block->List.push_back(newInitializedGlobalsCallback());
  if (debug) block->List.push_back(comment("Static initializers end here."));
  block->List.push_back(body);
  return block;
}

}  // namespace

base::ErrorPtr quillmarkExecution::handleSymbol(ast::Scope& scope, const std::shared_ptr<model::Symbol>& s) {
  if (s == nullptr || s->File == nullptr || s->Function == nullptr) {
    base::Raise(internalError(errors::ErrNodeNotDefined));
  }
  symbol = s;
  languageAdapter = language::AdapterWithLanguage(s->File->Language).get();
  nilSlicesAreEmpty = languageAdapter != nullptr && languageAdapter->NilSlicesAreEmpty();
  madeArraysWritten = languageAdapter != nullptr && languageAdapter->WritesMadeArrays();

  // The path works on its own copy of the analysis scope; once the function
  // is entered, that copy binds the receiver and the parameters, which the
  // coverage registration and the graph need to type the body's expressions.
  auto path = NewPath(scope.Clone());

  auto typeDecls = s->SortedTypeDeclarations(path->scope);
  if (typeDecls.err) return typeDecls.err;
  for (const auto& t : typeDecls.value) {
    if (auto err = coverage.initNodeCoverageOfType(path->scope, t)) return err;
  }

  auto lookup = path->scope.GetFunctionByName(nullptr, s->Function->Name);
  ast::FunctionPtr function = lookup.err == nullptr && lookup.function != nullptr ? lookup.function : s->Function;
  if (auto err = path->Call(function)) return err;
  if (objectClass != nullptr) path->objectFrames.back() = true;

  if (const auto& receiver = function->Receiver) {
    const std::string name = receiver->Name.empty() ? "@R" : receiver->Name;
    auto declared = createDeclaration(*path, name, receiver->Type, nullptr);
    if (declared.err) return declared.err;
    path->parameters.SetReceiver(declared.value);
  }

  for (const auto& p : function->Parameters) {
    auto resolved = ast::ResolveReferencesAndPointers(path->scope, p->Type);
    if (resolved.err) return resolved.err;
    const auto goals = path->optimizations;
    auto declared = createDeclaration(*path, p->Name, p->Type, nullptr);
    if (declared.err) return declared.err;
    path->parameters.AddArgument(declared.value);
    auto st = std::dynamic_pointer_cast<ast::TypeStruct>(resolved.value);
    if (st == nullptr || !st->IsInterface()) continue;
    // A pointer to an interface is declared as a memory reference, which no
    // mock can stand for.
    auto variable = std::dynamic_pointer_cast<ast::Variable>(declared.value);
    if (variable == nullptr) return internalError(errors::ErrUnsupportedType, declared.value);
    if (auto err = path->parameters.AddMockForArgument(path->scope, variable)) return err;
    // A mocked argument is preferably its mock: null only where a path needs
    // it, instead of the null that other inputs prefer.
    path->optimizations = goals;
    path->addOptimization(OptimizationItem{ast::NewNot(ast::NewIsNil(variable)), nullptr, OptimizeAssert, ""});
  }

  if (function->Body == nullptr) return internalError(errors::ErrMissingBody, function);
  ast::StatementBlockPtr body = function->Body;
  // On the analysed object, the methods of its class and of the classes up
  // to the inherited method's may run in place of the callees the body names.
  std::vector<ast::FunctionPtr> overrides;
  if (objectClass != nullptr && inheritedMethod != nullptr) {
    const std::string top = ast::PathToSymbol(inheritedMethod->Name);
    for (ast::TypeStructPtr c = objectClass; c != nullptr && c->Name != top;) {
      for (const auto& m : c->Methods(path->scope)) {
        if (m != nullptr && m->Body != nullptr && !m->IsStatic()) overrides.push_back(m);
      }
      ast::TypeStructPtr parent;
      for (const auto& entry : c->Inherits) {
        auto p = ast::ResolveStruct(path->scope, entry);
        if (p.err) return p.err;
        if (p.value != nullptr && !p.value->IsInterface()) parent = p.value;
      }
      c = parent;
    }
  }
  auto initializers = relevantStaticInitializersForFunction(path->scope, function, &unknownStaticFields, overrides);
  if (initializers.err) return initializers.err;
  if (!initializers.value.empty()) {
    body = entryBlock(staticInitialization(scope, initializers.value), body);
    // Until the callback after them, the path runs the initializers.
    path->stash[StashRunningStaticInitializers] = true;
  }

  // The path's scope: only it binds the receiver and the parameters that the
  // body's operators are typed by.
  if (auto err = coverage.initNodeCoverages(path->scope, body, true)) return err;

  auto cfg = ast::flow::ConstructControlFlowGraph(path->scope, body, function, ast::flow::isDynamic);
  if (cfg.err) {
    isControlFlowAnalysisSupported = false;
    log::Debugf("Construction of control flow graph unsuccessful for symbol %q", function->Name);
  } else {
    controlFlowGraph = cfg.graph;
    isControlFlowAnalysisSupported = true;
    for (const auto& n : cfg.unreachableNodes) coverage.deleteCoverage(n);
  }

  path->entryPoint = childFrame(nullptr, body);
  addPath(std::move(path));
  metrics->GeneratedPaths = 1;
  return nullptr;
}

base::Result<ast::ExpressionPtr> quillmarkExecution::setInvisibleAndFinalFieldsToDefaultValue(
    Path& path, const ast::ExpressionPtr& object) {
  if (object == nullptr) return {nullptr, internalError(errors::ErrNodeNotDefined)};
  auto typ = object->ExpressionType(path.scope);
  if (typ.err) return {nullptr, typ.err};
  auto resolved = ast::ResolveWithPointers(path.scope, typ.value);
  if (resolved.err) return {nullptr, resolved.err};
  auto st = std::dynamic_pointer_cast<ast::TypeStruct>(resolved.value);
  if (st == nullptr || st->IsInterface()) return {nullptr, nullptr};

  ast::GetterSetterAnalyzer analyzer(path.scope);
  auto analysis = analyzer.AnalyzeTypeStruct(st);
  if (analysis.err) return {nullptr, analysis.err};

  const std::set<std::string> made = fieldsMadeByInitializers(path.scope, *st);
  ast::ExpressionPtr constraint;
  for (const auto& field : st->Fields(path.scope)) {
    if (!field->IsFinal()) {
      if (Configuration.AllowReflectionForFields) continue;
      auto visible = field->IsVisible(path.scope, *st);
      if (visible.err) return {nullptr, visible.err};
      if (visible.value) continue;
    }
    bool anyButNil = false;
    if (analysis.value != nullptr) {
      auto can = analysis.value->CanSetMemberToAnyValue.find(field.get());
      if (can != analysis.value->CanSetMemberToAnyValue.end() && can->second) continue;
      // A field a constructor fills with a copy of its argument holds any
      // value but null; the test sets it by reflection.
      auto copied = analysis.value->CanSetMemberToAnyNonNilValue.find(field.get());
      anyButNil = Configuration.AllowReflectionForFields &&
                  copied != analysis.value->CanSetMemberToAnyNonNilValue.end() && copied->second;
    }
    ast::ExpressionPtr value = field->DefaultValue;
    if (value == nullptr) {
      auto zero = ast::ZeroValue(path.scope, field->Type);
      if (zero.err) return {nullptr, zero.err};
      value = zero.value;
    }
    auto selection = std::make_shared<ast::ExpressionSelect>();
    selection->Element = object;
    selection->Selector = field->Name;
    // A final field its declaration fills with a new object holds an object
    // in every instance; what the object holds is the methods' business.
    ast::ExpressionPtr equal = anyButNil || (field->DefaultValue == nullptr && made.contains(field->Name))
                                   ? ast::ExpressionPtr(ast::NewNot(ast::NewIsNil(selection)))
                                   : ast::ExpressionPtr(ast::NewEqual(selection, value));
    if (constraint == nullptr) {
      constraint = equal;
    } else {
      constraint = ast::NewBinary(ast::ExpressionBinaryOperatorKind::And, constraint, equal);
    }
  }
  return {constraint, nullptr};
}

}  // namespace quillmark::symbolicexecution
