// Fields and initializer blocks: a variable per field declarator (a static
// field also bound globally), its type (phase 3) and its default value
// (phase 4); the instance initializer blocks together with the assignments
// of the instance field initializers, in source order, as the body of one
// function "@@init", the static blocks as the body of "@@init_static".
//
// An initializer function records as its Java declaration one initializer
// block whose body holds the body of every block added to it, in order; its
// translation gives one block statement per added block.
#include "language/java/ast/names.h"
#include "language/java/symbol/conversions/conversions.h"
#include "language/java/symbol/declarations/members.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/statements/statements.h"
#include "log/log.h"
#include "model/ast/names.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;
using K = jast::ModifierKeyword;

namespace {

// Chooses the default modifiers and the permitted keywords for a field. In an interface Java makes
// a field public, static and final whether or not it says so; in a class a field without an access
// keyword is package-private. A null parent counts as a class.
const modifierRow& fieldRow(const mast::TypeStructPtr& parent) {
  static const modifierRow inInterface{mast::ModifierFinal | mast::ModifierStatic | mast::ModifierVisibilityPublic,
                                       {K::Public, K::Static, K::Final},
                                       false};
  static const modifierRow inClass{
      mast::ModifierVisibilityPackagePrivate,
      {K::Public, K::Protected, K::Private, K::Static, K::Final, K::Transient, K::Volatile},
      false};
  return parent != nullptr && parent->IsInterface() ? inInterface : inClass;
}

// A field's initializer expression. An array initializer (`int[] a = {1,
// 2};`) is read as the array creation it stands for (`new int[]{1, 2}`), so
// that it is typed with the field's array type.
jast::ExpressionPtr initializerExpression(const jast::VariableDeclarator& d) {
  auto braces = std::dynamic_pointer_cast<jast::ArrayInitializerExpr>(d.Initializer);
  if (braces == nullptr) return d.Initializer;
  std::shared_ptr<jast::Type> element = d.Type;
  auto creation = std::make_shared<jast::ArrayCreationExpr>();
  // Each array type peeled off adds one level: for int[][] the loop runs twice and leaves int as
  // the element type.
  while (auto array = std::dynamic_pointer_cast<jast::ArrayType>(element)) {
    auto level = std::make_shared<jast::ArrayCreationLevel>();
    level->Range = braces->Range;
    creation->Levels.push_back(level);
    element = array->ComponentType;
  }
  // Braces on a type that is not an array have no creation to stand for, so the initializer is
  // passed on unchanged.
  if (creation->Levels.empty()) return d.Initializer;
  creation->Range = braces->Range;
  creation->ElementType = element;
  creation->Initializer = braces;
  return creation;
}

// The block that assigns a field's initializer expression to the field, at
// the declarator's place.
std::shared_ptr<jast::InitializerDeclaration> initializerOfField(const jast::VariableDeclarator& d) {
  // For int a = 1 this builds the block { a = 1; }. The initializer must not be null, which the
  // caller checks. The nodes take their ranges from the declarator, so locations derived from them
  // lead back to the field in the source.
  auto name = std::make_shared<jast::SimpleName>();
  name->Identifier = d.Name->Identifier;
  name->Range = d.Name->Range;
  auto target = std::make_shared<jast::NameExpr>();
  target->Name = name;
  target->Range = d.Name->Range;
  auto assignment = std::make_shared<jast::AssignExpr>();
  assignment->Range = d.Range;
  assignment->Target = target;
  assignment->Value = initializerExpression(d);
  assignment->Operator = jast::AssignExprOperator::Assign;
  auto statement = std::make_shared<jast::ExpressionStmt>();
  statement->Range = d.Range;
  statement->Expression = assignment;
  auto body = std::make_shared<jast::BlockStmt>();
  body->Range = d.Range;
  body->Statements.push_back(statement);
  auto block = std::make_shared<jast::InitializerDeclaration>();
  block->Range = d.Range;
  // Only instance fields come this way, so the block joins the instance initializer.
  block->IsStatic = false;
  block->Body = body;
  return block;
}

// The recorded blocks of an initializer function with one more.
std::shared_ptr<jast::InitializerDeclaration> withBlock(const jast::InitializerDeclaration* blocks,
                                                        const jast::InitializerDeclaration& added) {
  // Builds a new declaration instead of extending the recorded one, which is held as const. The
  // earlier statements are carried over in order and the added body goes last, so the order of the
  // calls becomes the order of execution.
  auto out = std::make_shared<jast::InitializerDeclaration>();
  out->IsStatic = added.IsStatic;
  out->Body = std::make_shared<jast::BlockStmt>();
  if (blocks != nullptr) {
    out->Range = blocks->Range;
    out->Body->Statements = blocks->Body->Statements;
  } else {
    out->Range = added.Range;
  }
  // An added block without a body is recorded as an empty one, so there is still one statement per
  // added block.
  auto body = added.Body != nullptr ? added.Body : std::make_shared<jast::BlockStmt>();
  out->Body->Statements.push_back(body);
  if (!out->Body->Statements.empty()) {
    const auto& first = out->Body->Statements.front()->Range;
    const auto& last = out->Body->Statements.back()->Range;
    if (first.has_value() && last.has_value()) {
      out->Body->Range = jast::Range{first->BeginLine, first->BeginColumn, last->EndLine, last->EndColumn};
    }
  }
  return out;
}

}  // namespace

ErrorPtr handleInitializerDeclarationSignature(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                               const std::shared_ptr<jast::InitializerDeclaration>& initializer) {
  log::Debugf("Handle initializer method for %q", parent->Name);
  addToInitializer(t, ctx, parent, initializer);
  return nullptr;
}

// Keeps at most one static and one instance initializer function per type. The first block creates
// the function, and a later one of the same kind only extends the Java declaration recorded for
// it. Nothing is translated yet; handleInitializerDeclarationBody does that from the recorded
// blocks. Callers must add blocks in source order, since that order is kept.
void addToInitializer(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                      const std::shared_ptr<const jast::InitializerDeclaration>& m) {
  if (const std::vector<mast::FunctionPtr>* functions = t.TypeFunctions.find(mast::NodePtr(parent))) {
    for (const auto& f : *functions) {
      // Both properties must match, so a static block does not end up in the instance initializer
      // or the other way round.
      if (!f->Modifier.IsInitializer() || f->Modifier.IsStatic() != m->IsStatic) continue;
      // A made-up initializer keeps its own body.
      auto blocks = std::dynamic_pointer_cast<const jast::InitializerDeclaration>(javaDeclarationOf(t, f));
      if (blocks != nullptr) {
        t.Declarations[mast::NodePtr(f)] = std::shared_ptr<const jast::Node>(withBlock(blocks.get(), *m));
      }
      return;
    }
  }
  auto symbol = std::make_shared<model::Symbol>();
  symbol->File = ctx.AnalyzeFile->File;
  symbol->Function = std::make_shared<mast::Function>();
  mast::Function& f = *symbol->Function;
  const std::string_view simpleName = m->IsStatic ? jast::StaticInitializerIdentifier : jast::InitializerIdentifier;
  f.Name = parent->Name + "//" + std::string(simpleName);
  f.Modifier = mast::ModifierInitializer;
  if (m->IsStatic) f.Modifier = f.Modifier | mast::ModifierStatic;
  // Only the instance initializer has an object to work on. The static one gets no receiver, so
  // its statements have no this.
  if (!m->IsStatic) {
    auto receiver = std::make_shared<mast::Variable>();
    receiver->Name = "this";
    receiver->Type = referenceTo(parent->Name);
    f.Receiver = receiver;
  }
  symbol->CoverageStructure = std::make_shared<mast::location::Function>();
  // The location is that of the first block only; blocks added later do not widen it.
  if (m->Range.has_value()) symbol->CoverageStructure->Location = m->Range->Location();
  // The null first argument starts the record with this single block. The function is recorded
  // with it, which is what lets the next call find an InitializerDeclaration to extend.
  addFunction(t, ctx, symbol->Function, parent, withBlock(nullptr, *m));
  t.Symbols.Set(symbol->Function, analyzeSymbolOf(ctx, symbol));
}

// Makes one variable per declarator, so int a = 1, b gives two that share the modifiers but keep
// their own names and ranges. Types and default values are left unset here. An error stops at that
// declarator, with the earlier ones already added.
ErrorPtr handleFieldDeclarationSignature(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                         const std::shared_ptr<jast::FieldDeclaration>& field) {
  auto modifier = handleModifier(t, field->Modifiers, fieldRow(parent));
  if (!modifier.ok()) return modifier.err;
  for (const auto& d : field->Variables) {
    const std::string& simpleName = d->Name->Identifier;
    auto v = std::make_shared<mast::Variable>();
    v->Modifier = modifier.value;
    const bool isStatic = v->Modifier.IsStatic();
    // A static field is bound globally, so its name carries the class: field a of class C is
    // "C//a". An instance field keeps its simple name, as does a static one whose parent has no
    // name.
    v->Name = isStatic && !parent->Name.empty() ? parent->Name + "//" + simpleName : simpleName;
    v->SetCompactFileRange(t.location(ctx, d->Range));
    if (auto err = parent->AddDeclaration(v)) return err;
    t.addIdentifier(parent, v);
    // The later phases start from this record: the type is read from the declarator, and so is the
    // initializer.
    t.Declarations[mast::NodePtr(v)] = std::shared_ptr<const jast::Node>(d);
    t.FileOfDeclaration[mast::NodePtr(v)] = ctx.AnalyzeFile;
    // Notes static fields whose initializer is itself a lambda or a method reference.
    // handleFieldDeclarationBody looks the field's name up in this table and translates no
    // initializer for a field it finds there.
    if (isStatic && d->Initializer != nullptr &&
        (d->Initializer->kind == jast::Kind::LambdaExpr || d->Initializer->kind == jast::Kind::MethodReferenceExpr)) {
      t.RefusedStaticFields[v->Name] = std::string(
          d->Initializer->kind == jast::Kind::LambdaExpr ? "a lambda" : "a method reference");
    }
    if (isStatic) {
      t.AddDependency(mast::NodePtr(v), mast::NodePtr(parent));
      // A negative index means that no scope level is marked as the global one, so the binding
      // below would have no level to go to. The error is raised, not returned.
      if (t.Scope->GlobalIndex() < 0) {
        base::Raise(errs::NewInternalError(base::NewError("global scope level is not marked")));
      }
      t.Scope->AddGlobal(v->Name, v);
    } else if (d->Initializer != nullptr) {
      // The assignment is added while the declarators are walked, so it takes its place among the
      // initializer blocks already recorded for the type.
      addToInitializer(t, ctx, parent, initializerOfField(*d));
    }
  }
  return nullptr;
}

// Fills in the type from the recorded declarator. A field with an implicit declaration got its
// type when it was made and needs nothing more; a declaration of another kind is an internal
// error.
ErrorPtr handleFieldDeclarationResolveTypes(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                            const mast::VariablePtr& v) {
  auto java = javaDeclarationOf(t, v);
  if (java == nullptr) return errs::NewInternalError(errs::ErrUnknownNode, v);
  // A field whose simple name clashes with a type gets "!" appended to its name. This happens
  // before the kinds of declaration are told apart, so implicit fields are renamed as well.
  if (t.overloadsType(parent, mast::FunctionName(v->Name))) v->Name += "!";
  if (auto d = std::dynamic_pointer_cast<const jast::VariableDeclarator>(java)) {
    auto type = handleType(t, ctx, d->Type);
    // On failure the type is cleared, so the field does not keep a half-resolved one, and the
    // error is returned.
    v->Type = type.ok() ? type.value : nullptr;
    return type.err;
  }
  if (std::dynamic_pointer_cast<const jast::ImplicitDeclaration>(java) != nullptr) return nullptr;
  return errs::NewInternalError(errs::ErrUnknownNode, v);
}

// Translates the recorded blocks into the function's body and passes the function to onComplete.
// The second member of the result is true on the failing paths and false for a completed body; a
// made-up initializer gives the default result, as it has no Java blocks to translate.
initializerBodyResult handleInitializerDeclarationBody(transpiler& t, Context& ctx, const mast::FunctionPtr& f,
                                                       const completionCallback& onComplete) {
  log::Debugf("Handle body for method %q", f->Name);
  // The scope object lives until the whole function returns, so the callback below still runs
  // inside the function's scope.
  functionScope scope(t, f);
  if (scope.err() != nullptr) return {nullptr, true, scope.err()};
  initializerBodyResult out = [&]() -> initializerBodyResult {
    auto java = javaDeclarationOf(t, f);
    if (std::dynamic_pointer_cast<const jast::ImplicitDeclaration>(java) != nullptr) return {};
    auto blocks = std::dynamic_pointer_cast<const jast::InitializerDeclaration>(java);
    if (blocks == nullptr || blocks->Body == nullptr) {
      return {nullptr, true, errs::NewInternalError(errs::ErrUnknownNode, f)};
    }
    f->Body = std::make_shared<mast::StatementBlock>();
    auto coverage = std::make_shared<mast::location::Statement>();
    coverage->Statements.emplace();
    for (const auto& statement : blocks->Body->Statements) {
      // withBlock stores only block statements, so the cast gives the added block back. A block
      // that translates to nothing is skipped, along with its coverage.
      blockResult r = handleBlock(t, ctx, std::dynamic_pointer_cast<jast::BlockStmt>(statement));
      if (r.err != nullptr) return {nullptr, true, r.err};
      if (r.block == nullptr) continue;
      f->Body->List.push_back(r.block);
      if (r.coverage != nullptr) coverage->Statements->push_back(r.coverage);
    }
    // The overall location spans from the first statement to the last, and both reads need at
    // least one. Without any, the location keeps its default.
    if (!coverage->Statements->empty()) {
      coverage->Location.Start = coverage->Statements->front()->Location.Start;
      coverage->Location.End = coverage->Statements->back()->Location.End;
    }
    std::shared_ptr<model::AnalyzeSymbol> symbol = t.Symbols.Get(f);
    if (symbol != nullptr && symbol->Symbol != nullptr) symbol->Symbol->CoverageStructure->Block = coverage;
    completedFunction completed = completeFunctionAndVerify(t, f);
    ctx.AddProblems(completed.problems);
    if (completed.err != nullptr) return {nullptr, true, completed.err};
    // A critical problem marks the body as failed without an error, since the problems were
    // already handed to the context.
    if (errs::HasCriticalProblem(completed.problems)) return {nullptr, true, nullptr};
    return {coverage, false, nullptr};
  }();
  // Only err is tested, so the callback also runs for a made-up initializer and for a body with
  // critical problems. Its own error replaces the result.
  if (out.err == nullptr && onComplete) {
    if (auto err = onComplete(f)) return {nullptr, true, err};
  }
  return out;
}

// Gives a field its default value where it is allowed one, then infers types. The field's type has
// to be resolved before this, because a lambda is translated against it.
ErrorPtr handleFieldDeclarationBody(transpiler& t, Context& ctx, const mast::TypeStructPtr& parent,
                                    const mast::VariablePtr& v) {
  auto d = std::dynamic_pointer_cast<const jast::VariableDeclarator>(javaDeclarationOf(t, v));
  if (d == nullptr) return errs::NewInternalError(errs::ErrUnknownNode, v);
  typeParameterLevel level(t);  // pops the level it pushes
  level.pushLevel();
  const bool literal = std::dynamic_pointer_cast<jast::LiteralExpr>(d->Initializer) != nullptr;
  const bool refused = v->Modifier.IsStatic() && t.RefusedStaticFields.contains(v->Name);
  // A static field takes its value here unless it was refused, and a final instance field only if
  // the initializer is a plain literal. So final int a = 1 and static int b = f() get a default
  // value, while int c = 1 and final int d = f() are left to the assignment in the instance
  // initializer.
  if (d->Initializer != nullptr && !refused && ((literal && v->Modifier.IsFinal()) || v->Modifier.IsStatic())) {
    // A static field's initializer runs without an instance: with no this
    // in scope, an anonymous class created there keeps no enclosing object.
    if (!v->Modifier.IsStatic()) {
      // The enclosing object is bound only for the instance case, with the pointer form of the
      // class type.
      auto self = std::make_shared<mast::Variable>();
      self->Name = "this";
      self->Type = convertPointerTypes(t, referenceTo(parent->Name));
      t.Scope->Add(self->Name, self);
    }
    // A lambda takes the field's type as its target.
    const jast::ExpressionPtr initializer = initializerExpression(*d);
    expressionResult value = isFunctionalExpression(initializer)
                                 ? handleExpressionWithParent(t, ctx, initializer, v->Type)
                                 : handleExpression(t, ctx, initializer);
    v->DefaultValue = value.expression;
    if (value.err != nullptr) return value.err;
    // The adaptation is given the whole variable, so it can see the field's type together with the
    // value.
    auto adapted = insertImplicitJavaCodeNode(t, v);
    if (!adapted.ok()) return adapted.err;
    if (adapted.value != nullptr && adapted.value != v) {
      auto replaced = std::dynamic_pointer_cast<mast::Variable>(adapted.value);
      if (replaced == nullptr) return errs::NewInternalError(errs::ErrNotAVariable, adapted.value);
      // Only the default value is copied from a replacement. The field's node must stay the same
      // object, since the struct and the declaration table refer to it.
      v->DefaultValue = replaced->DefaultValue;
    }
  }
  // Runs for fields without a default value too.
  mast::NodePtr node = v;
  return inferBodyTypes(t, node);
}

// An annotation member's default value becomes a body that returns it, so int size() default 3
// gives a function returning 3. A member without a default keeps no body and is not an error.
ErrorPtr handleAnnotationMemberDeclarationBody(transpiler& t, Context& ctx, const mast::FunctionPtr& f,
                                               const jast::AnnotationMemberDeclaration& member) {
  log::Debugf("Handle body for annotation member %q", f->Name);
  if (member.DefaultValue == nullptr) return nullptr;
  expressionResult value = handleExpression(t, ctx, member.DefaultValue);
  if (value.err != nullptr) return value.err;
  if (!f->Returns.empty() && f->Returns[0] != nullptr) {
    // Braces alone do not say what type they build, so a composite literal takes the array type
    // the member declares as its result.
    auto array = std::dynamic_pointer_cast<mast::TypeArray>(f->Returns[0]->Type);
    auto literal = std::dynamic_pointer_cast<mast::LiteralComposite>(value.expression);
    if (array != nullptr && literal != nullptr) literal->Type = array;
  }
  auto ret = std::make_shared<mast::StatementReturn>();
  ret->Returns.push_back(value.expression);
  f->Body = std::make_shared<mast::StatementBlock>();
  f->Body->List.push_back(ret);
  // The adaptation works on the return statement so that the value is seen as a result of f. The
  // plain body is set beforehand and stays if nothing comes back; otherwise a new block with the
  // adapted statement replaces it.
  auto adapted = insertImplicitJavaCodeNode(t, ret);
  if (!adapted.ok()) return adapted.err;
  if (adapted.value != nullptr) {
    auto statement = std::dynamic_pointer_cast<mast::Statement>(adapted.value);
    if (statement == nullptr) return errs::NewInternalError(errs::ErrNotAStatement, adapted.value);
    f->Body = std::make_shared<mast::StatementBlock>();
    f->Body->List.push_back(statement);
  }
  completedFunction completed = completeFunctionAndVerify(t, f);
  ctx.AddProblems(completed.problems);
  return completed.err;
}

}  // namespace quillmark::language::java::symbol
