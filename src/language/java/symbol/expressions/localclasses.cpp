// Local and anonymous classes: a class written inside a method becomes a
// member type of the current type whose members are translated on the spot,
// in the method's scope. Every local variable or parameter of the method
// that a member reads becomes a private field of the class, which the
// members read through this; an anonymous class's made-up constructor takes
// the enclosing instance, those variables and the creation's arguments.
#include <algorithm>

#include "language/java/ast/names.h"
#include "language/java/symbol/declarations/members.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/statements/statements.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

mast::ExpressionPtr thisIdentifier() { return mast::InSlot(jast::ThisIdentifier); }

// Builds this.name, the target of the assignments that fill captured fields and run moved field
// initializers.
mast::ExpressionPtr selectOnThis(const std::string& name) {
  auto select = std::make_shared<mast::ExpressionSelect>();
  select->Element = thisIdentifier();
  select->Selector = name;
  return select;
}

// A coverage node without children. When the Java node has no range, Location keeps its default.
std::shared_ptr<location::Statement> leaf(const std::optional<jast::Range>& range) {
  auto node = std::make_shared<location::Statement>();
  if (range.has_value()) node->Location = range->Location();
  return node;
}

// A null child is skipped, so callers can pass on the coverage of an expression that has none. The
// list is created with the first child, which leaves a true leaf without one.
void appendChild(location::Statement& parent, std::shared_ptr<location::Statement> child) {
  if (child == nullptr) return;
  if (!parent.Statements.has_value()) parent.Statements.emplace();
  parent.Statements->push_back(std::move(child));
}

// Captures below node and, unlike captureVariables, node itself when it is
// a captured name.
captureResult captureWithRoot(transpiler& t, const mast::NodePtr& node, int boundary) {
  // The replacement of a captured name is read back from its parent, so a lone identifier is put
  // into a temporary block and its successor taken from there. A field initializer that is just x
  // needs this; this itself is no variable to capture.
  if (auto id = std::dynamic_pointer_cast<mast::Identifier>(node); id != nullptr && id->Name != "this") {
    auto wrapped = std::make_shared<mast::StatementBlock>();
    wrapped->List.push_back(id);
    captureResult r = captureVariables(t, wrapped, thisIdentifier(), boundary);
    if (r.err == nullptr) r.node = std::dynamic_pointer_cast<mast::StatementBlock>(r.node)->List[0];
    return r;
  }
  return captureVariables(t, node, thisIdentifier(), boundary);
}

// Counts the assignments of name (=, compound assignments, ++ and --) below
// a Java node, and whether a declarator of that name has no initializer.
void countAssignments(const jast::NodePtr& node, const std::string& name, int& assignments, bool& declaredBlank) {
  if (node == nullptr) return;
  // Only a plain name matches. A target written as a field access, such as this.x, is a different
  // node and does not count.
  auto isName = [&](const jast::ExpressionPtr& e) {
    auto n = std::dynamic_pointer_cast<jast::NameExpr>(e);
    return n != nullptr && n->Name != nullptr && n->Name->Identifier == name;
  };
  if (auto a = std::dynamic_pointer_cast<jast::AssignExpr>(node); a != nullptr && isName(a->Target)) {
    // A compound assignment reads the old value, so it can't be the one assignment that a blank
    // declaration may have. Counting it as two makes effectivelyFinal refuse it: int x; x += 1
    // gives 2, not 1.
    assignments += a->Operator == jast::AssignExprOperator::Assign ? 1 : 2;
  }
  if (auto u = std::dynamic_pointer_cast<jast::UnaryExpr>(node); u != nullptr && isName(u->Expression)) {
    switch (u->Operator) {
      case jast::UnaryExprOperator::PrefixIncrement:
      case jast::UnaryExprOperator::PrefixDecrement:
      case jast::UnaryExprOperator::PostfixIncrement:
      case jast::UnaryExprOperator::PostfixDecrement:
        assignments += 2;
        break;
      default:
        break;
    }
  }
  if (auto d = std::dynamic_pointer_cast<jast::VariableDeclarator>(node);
      d != nullptr && d->Name != nullptr && d->Name->Identifier == name && d->Initializer == nullptr) {
    declaredBlank = true;
  }
  // The walk goes into every child, so assignments inside nested expressions and blocks are
  // counted too.
  jast::ForEachChild(*node, [&](std::string_view, std::ptrdiff_t, const jast::NodePtr& child) {
    countAssignments(child, name, assignments, declaredBlank);
  });
}

// Whether a variable of the enclosing functions is never assigned after its
// declaration (a variable declared without value: assigned once), as Java
// lets local and anonymous classes read it. Any assignment of the name in
// an enclosing body counts, also one of another variable of that name.
bool effectivelyFinal(transpiler& t, const std::string& name) {
  // Both results are gathered over all functions on the stack. With int x = 0 and no assignment
  // the count is 0 and x passes; int x; x = 1 gives 1 with a blank declaration and passes; int x =
  // 0; x = 1 gives 1 without one and fails.
  int assignments = 0;
  bool declaredBlank = false;
  for (const auto& f : t.Scope->Stack) {
    auto java = javaDeclarationOf(t, f);
    // A function without a Java declaration has no source body to search.
    if (java == nullptr) continue;
    countAssignments(std::const_pointer_cast<jast::Node>(java), name, assignments, declaredBlank);
  }
  return assignments == 0 || (assignments == 1 && declaredBlank);
}

// The members of a local class, translated in the method's scope; the
// captured names in order of use and the field initializers to move.
struct membersResult {
  // May hold a name several times, once for each member that reads it; handleLocalClass removes
  // the repeats but keeps the order.
  std::vector<std::string> captured;
  // Assignments of the form this.field = value, in member order, for initializers that read a
  // captured variable.
  mast::Expressions fieldInitializers;
  ErrorPtr err;
};

// Translates each member's body or initializer and then replaces its reads of the method's
// variables. The caller must already have put the class and its this in scope. The first error
// ends the loop, and the caller then drops the whole class.
membersResult translateMembers(transpiler& t, Context& ctx, const mast::TypeStructPtr& type, int boundary,
                               location::Statement& coverage) {
  membersResult out;
  auto fail = [&](ErrorPtr err) {
    out.err = std::move(err);
    return out;
  };
  // The loop runs over a copy because translating a body can add declarations to the type, for
  // instance another anonymous class inside it, which would invalidate the iterators.
  const std::vector<mast::DeclarationPtr> members(type->Declarations.begin(), type->Declarations.end());
  for (const auto& member : members) {
    auto java = javaDeclarationOf(t, member);
    if (std::dynamic_pointer_cast<const jast::ImplicitDeclaration>(java) != nullptr) continue;
    if (auto f = std::dynamic_pointer_cast<mast::Function>(member)) {
      f->Modifier = f->Modifier | mast::ModifierLocal;
      std::vector<std::string> names;
      // Replaces the function's body with the rewritten one and leaves the captured names in
      // names. A function without a body captures nothing. An initializer's handler receives this
      // as a callback, while for a method it is called below, after the body is translated.
      auto capture = [&](const mast::FunctionPtr& g) -> ErrorPtr {
        if (g->Body == nullptr) return nullptr;
        captureResult r = captureVariables(t, g->Body, thisIdentifier(), boundary);
        if (r.err != nullptr) return r.err;
        g->Body = std::dynamic_pointer_cast<mast::StatementBlock>(r.node);
        names = r.names;
        return nullptr;
      };
      if (std::dynamic_pointer_cast<const jast::InitializerDeclaration>(java) != nullptr) {
        initializerBodyResult r = handleInitializerDeclarationBody(t, ctx, f, capture);
        if (r.err != nullptr) return fail(r.err);
        // Taint is not an error here: the member is marked and the loop goes on with the next one.
        if (r.taint) t.Taint(mast::NodePtr(f), nullptr);
        appendChild(coverage, r.coverage);
      } else if (auto method = std::dynamic_pointer_cast<const jast::MethodDeclaration>(java)) {
        bodyResult r = handleMethodDeclarationBody(t, ctx, type, f);
        if (r.err != nullptr) return fail(r.err);
        {
          functionScope scope(t, f);  // the member's own bindings, as while it was translated
          if (scope.err() != nullptr) return fail(scope.err());
          if (auto err = capture(f)) return fail(err);
        }
        if (r.taint) t.Taint(mast::NodePtr(f), nullptr);
        appendChild(coverage, leaf(method->Range));
      } else {
        return fail(errs::NewInternalError(
            errs::ErrUnsupportedASTNode,
            base::MakeData(java != nullptr ? std::string(jast::KindName(java->kind)) : f->Name)));
      }
      out.captured.insert(out.captured.end(), names.begin(), names.end());
    } else if (auto v = std::dynamic_pointer_cast<mast::Variable>(member)) {
      auto declarator = std::dynamic_pointer_cast<const jast::VariableDeclarator>(java);
      if (declarator == nullptr) {
        return fail(errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData(v->Name)));
      }
      appendChild(coverage, leaf(declarator->Range));
      v->Modifier = v->Modifier | mast::ModifierLocal;
      if (auto err = handleFieldDeclarationBody(t, ctx, type, v)) return fail(err);
      if (v->DefaultValue == nullptr) continue;
      captureResult r = captureWithRoot(t, v->DefaultValue, boundary);
      if (r.err != nullptr) return fail(r.err);
      // An initializer without captured variables stays on the field as its default value.
      if (r.names.empty()) continue;
      out.captured.insert(out.captured.end(), r.names.begin(), r.names.end());
      // Captured fields get their values only in the constructor, so an initializer that reads one
      // must run there too. With a captured x, int y = x + 1 becomes this.y = this.x + 1, placed
      // after this.x = x.
      out.fieldInitializers.push_back(
          mast::NewAssignment(selectOnThis(v->Name), std::dynamic_pointer_cast<mast::Expression>(r.node)));
      // The value now lives in the assignment; left here as well, it would be evaluated twice.
      v->DefaultValue = nullptr;
    } else {
      // Members other than functions and variables, such as a nested class, are refused.
      return fail(errs::NewInternalError(errs::ErrUnsupportedASTNode,
                                         base::MakeData(std::string(mast::KindName(member->KindId())))));
    }
  }
  return out;
}

// Takes a local class that failed out of the current type again: the
// classes nested in types are not dropped by their taint alone.
void dropLocalClass(transpiler& t, const mast::TypeStructPtr& type) {
  t.Taint(mast::NodePtr(type), nullptr);
  auto current = t.currentType();
  auto parent = current.ok() ? std::dynamic_pointer_cast<mast::TypeStruct>(current.value) : nullptr;
  if (parent == nullptr) return;
  for (size_t i = 0; i < parent->Declarations.size(); ++i) {
    // The class is found by identity, not by name. The loop ends after the removal, since the
    // later indices have moved.
    if (parent->Declarations[i] != type) continue;
    (void)removeTaintedDeclarationFromStruct(t, parent, i);
    // The cache may still list the removed class, so it is discarded after the list has changed.
    parent->InvalidateMemberCache();
    return;
  }
}

}  // namespace

// Declares the class in the current type, resolves its types, translates its members and adds one
// private field for each captured variable. The caller gets those fields and the moved
// initializers and must build the constructor code that sets them. On failure the type in the
// result is null.
localClassResult handleLocalClass(transpiler& t, Context& ctx,
                                  const std::shared_ptr<jast::ClassOrInterfaceDeclaration>& declaration,
                                  bool addImplicitConstructor) {
  localClassResult out;
  auto fail = [&](ErrorPtr err) {
    out.err = std::move(err);
    // The type is set only once the signature exists, so earlier failures have nothing to take
    // out.
    if (out.type != nullptr) dropLocalClass(t, out.type);
    out.type = nullptr;
    return out;
  };
  if (declaration->IsInterface)
    return fail(errs::NewInternalError(errs::ErrUnexpectedInterface, base::MakeData("interface")));
  auto current = t.currentType();
  if (!current.ok()) return fail(current.err);
  auto parent = std::dynamic_pointer_cast<mast::TypeStruct>(current.value);
  if (parent == nullptr) return fail(errs::NewInternalError(errs::ErrNotATypeStruct, current.value));

  const std::string base = declaration->Name->Identifier;
  // A number is appended even to the first class of a name, and the lowest free one is taken: with
  // Foo0 already declared in the parent, the next Foo becomes Foo1. The Java node itself is
  // renamed because the signature is built from it.
  for (int n = 0;; ++n) {
    std::string name = base + std::to_string(n);
    if (parent->DeclaresNameDirectly(name)) continue;
    declaration->Name->Identifier = name;
    break;
  }
  declaredType declared = handleClassDeclarationSignature(t, ctx, parent, declaration, addImplicitConstructor);
  if (declared.err != nullptr) return fail(declared.err);
  auto type = std::dynamic_pointer_cast<mast::TypeStruct>(declared.type);
  if (type == nullptr) return fail(errs::NewInternalError(errs::ErrNotATypeStruct, base::MakeData(base)));
  out.type = type;
  type->Modifier = type->Modifier | mast::ModifierLocal;
  // Signatures and nested types must be resolved before any body is translated, as the bodies
  // refer to them.
  if (auto [_, err] = handleResolveTypeDeclarations(t, ctx, type, false); err != nullptr) return fail(err);
  if (auto err = handleClassDeclarationResolveTypes(t, ctx, type)) return fail(err);

  // Taken before the class pushes levels of its own, so that it separates the enclosing method's
  // variables from the names the members bind.
  const int boundary = t.Scope->CurrentScopeLevel();
  out.coverage = leaf(declaration->Range);
  // Declared outside the block because it is used after the class's scope levels are popped.
  membersResult members;
  {
    TypeStackGuard guard(t, type);
    if (guard.err() != nullptr) return fail(guard.err());
    typeParameterLevel level(t);  // pops the level it pushes
    level.pushLevel();
    // Lets the members name each other without a qualifier.
    if (auto err = t.addDeclarationsToScope(type)) return fail(err);
    // Binds this to the new class and hides the enclosing instance's this for as long as the
    // members are translated.
    auto self = std::make_shared<mast::Variable>();
    self->Name = "this";
    self->Type = convertPointerTypes(t, referenceTo(type->Name));
    t.Scope->Add(self->Name, self);
    members = translateMembers(t, ctx, type, boundary, *out.coverage);
  }
  if (members.err != nullptr) return fail(members.err);

  for (const auto& name : uniqueInOrder(members.captured)) {
    // The class's scope is gone by now, so the name is looked up among the enclosing method's
    // bindings and can't find a member of the class.
    mast::NodePtr bound = t.Scope->Get(name);
    auto variable = std::dynamic_pointer_cast<mast::Variable>(bound);
    if (variable == nullptr) {
      return fail(errs::NewInternalError(errs::ErrNotAVariable,
                                         bound != nullptr ? base::DataPtr(bound) : base::MakeData(name)));
    }
    // An explicit final is enough; only without it are the assignments in the enclosing bodies
    // counted.
    if (!variable->Modifier.IsFinal() && !effectivelyFinal(t, name)) {
      return fail(
          declarationError(errs::NewInternalError(errs::ErrCannotAccessNonFinalLocalVariable, base::MakeData(name))));
    }
    // The field keeps the variable's name and type, which is what the members' rewritten reads
    // through this rely on.
    auto field = std::make_shared<mast::Variable>();
    field->Name = name;
    field->Type = variable->Type;
    field->Modifier = mast::ModifierVisibilityPrivate;
    if (auto err = type->AddDeclaration(field)) return fail(err);
    t.FileOfDeclaration[mast::NodePtr(field)] = ctx.AnalyzeFile;
    // This order is also that of the constructor's parameters and of the call's arguments.
    out.captured.push_back(field);
  }
  // The captured fields were added after the members were translated, so a cache filled in the
  // meantime would lack them.
  type->InvalidateMemberCache();
  out.fieldInitializers = members.fieldInitializers;
  return out;
}

// Turns the creation into a call of a generated constructor. It declares the class first, then
// translates the arguments, since their types give the constructor its parameters, and last fills
// the constructor's body. Once the class exists, every failure has to go through fail, which takes
// it out of the enclosing type again.
expressionResult handleAnonymousClass(transpiler& t, Context& ctx, const std::shared_ptr<jast::ObjectCreationExpr>& e) {
  auto failed = [](ErrorPtr err) { return expressionResult{nullptr, nullptr, std::move(err)}; };
  const std::string& simpleName = e->Type->Name->Identifier;
  auto created = t.GetTypeFromScope(simpleName);
  if (!created.ok()) return failed(created.err);
  // The name in scope may stand for a pointer to the class, so the pointer is resolved before the
  // check for a struct.
  auto structure = std::dynamic_pointer_cast<mast::TypeStruct>(mast::ResolvePointer(created.value));
  if (structure == nullptr) return failed(errs::NewInternalError(errs::ErrNotATypeStruct, created.value));

  auto declaration = std::make_shared<jast::ClassOrInterfaceDeclaration>();
  declaration->Range = e->Range;
  declaration->Name = std::make_shared<jast::SimpleName>();
  declaration->Name->Identifier = std::string(jast::LocalIdentifier) + simpleName;
  // In a static context there is no enclosing instance to keep.
  const bool hasOuter = t.Scope->Get("this") != nullptr;
  if (!hasOuter) {
    auto keyword = std::make_shared<jast::Modifier>();
    keyword->Keyword = jast::ModifierKeyword::Static;
    declaration->Modifiers.push_back(keyword);
  }
  (structure->IsInterface() ? declaration->ImplementedTypes : declaration->ExtendedTypes).push_back(e->Type);
  if (e->AnonymousClassBody.has_value()) declaration->Members = *e->AnonymousClassBody;

  // No implicit constructor is asked for, because its parameters depend on arguments that are not
  // translated yet.
  localClassResult local = handleLocalClass(t, ctx, declaration, false);
  if (local.err != nullptr) return failed(local.err);
  const mast::TypeStructPtr& type = local.type;
  auto fail = [&](ErrorPtr err) {
    dropLocalClass(t, type);
    return failed(std::move(err));
  };

  // Three lists grow in step, one entry for each argument: the translated expression for the call,
  // the parameter that receives it, and an identifier of that parameter for the constructor to
  // pass on.
  mast::Expressions translated;
  mast::Expressions forwarded;
  mast::NodeList<mast::Variable> argumentParameters;
  int number = 0;
  for (const auto& argument : e->Arguments) {
    expressionResult r = handleExpression(t, ctx, argument);
    if (r.err != nullptr) return fail(r.err);
    auto argumentType = r.expression->ExpressionType(*t.Scope);
    if (!argumentType.ok()) return fail(argumentType.err);
    std::string name;
    // A captured variable becomes a parameter of the same constructor, so its name must not be
    // reused. The number never goes back: two arguments get _quillmarkT0 and _quillmarkT1, or 1
    // and 2 if a captured variable is already called _quillmarkT0.
    do {
      name = "_quillmarkT" + std::to_string(number++);
    } while (std::any_of(local.captured.begin(), local.captured.end(),
                         [&](const mast::VariablePtr& v) { return v->Name == name; }));
    auto parameter = std::make_shared<mast::Variable>();
    parameter->Name = name;
    parameter->Type = argumentType.value;
    argumentParameters.push_back(parameter);
    forwarded.push_back(mast::NewIdentifier(name));
    translated.push_back(r.expression);
    appendChild(*local.coverage, r.coverage);
  }

  implicitConstructorResult constructors = addImplicitConstructorSignature(t, ctx, type, argumentParameters);
  if (constructors.err != nullptr) return fail(constructors.err);
  mast::NodeList<mast::Variable> parameters;
  // With an enclosing instance the generated signature has it as first parameter; it is kept in
  // front of the captured variables.
  if (!constructors.constructor->Parameters.empty() && hasOuter) {
    parameters.push_back(constructors.constructor->Parameters[0]);
  }
  for (const auto& field : local.captured) {
    auto parameter = std::make_shared<mast::Variable>();
    parameter->Name = field->Name;
    parameter->Type = field->Type;
    parameters.push_back(parameter);
  }
  for (const auto& p : argumentParameters) parameters.push_back(p);
  // The constructor and its shadow take the same list: the enclosing instance if there is one, the
  // captured variables, then the arguments. For a captured x and one argument that is outer, x,
  // _quillmarkT0, and the call at the end must follow the same order.
  constructors.constructor->Parameters = parameters;
  constructors.shadow->Parameters = parameters;
  const auto& resolve = t.Handlers.Members.MethodResolveTypes;
  // Runs only now because it has to see the final parameter lists.
  for (const auto& f : {constructors.constructor, constructors.shadow}) {
    if (auto err = resolve(t, ctx, type, f)) return fail(err);
  }

  // The lambda ends the guard and both function scopes before its result is checked, so fail looks
  // for the class in the enclosing type and not in the class itself.
  ErrorPtr completion = [&]() -> ErrorPtr {
    TypeStackGuard guard(t, type);
    if (guard.err() != nullptr) return guard.err();
    functionScope shadowScope(t, constructors.shadow);
    if (shadowScope.err() != nullptr) return shadowScope.err();
    functionScope constructorScope(t, constructors.constructor);
    if (constructorScope.err() != nullptr) return constructorScope.err();
    // Only the arguments of the creation are forwarded; captured variables are of no concern to
    // the superclass.
    auto shadow = t.addImplicitConstructorStatements(constructors.constructor, forwarded);
    if (!shadow.ok()) return shadow.err;
    for (const auto& f : {constructors.constructor, constructors.shadow}) {
      completedFunction completed = completeFunctionAndVerify(t, f);
      // Problems are recorded before the error is checked, so they are kept even when completion
      // fails.
      ctx.AddProblems(completed.problems);
      if (completed.err != nullptr) return completed.err;
    }
    return nullptr;
  }();
  if (completion != nullptr) return fail(completion);

  // The shadow's body is rebuilt in a fixed order: captured fields first, then the moved
  // initializers that read them, then the statements it already had, which can thus rely on both.
  if (!local.captured.empty() || !local.fieldInitializers.empty()) {
    mast::NodeList<mast::Statement> body;
    for (const auto& field : local.captured) {
      // The left side is the field and the right side the parameter of the same name, as in this.x
      // = x.
      body.push_back(mast::NewAssignment(selectOnThis(field->Name), mast::NewIdentifier(field->Name)));
    }
    for (const auto& initializer : local.fieldInitializers) body.push_back(initializer);
    for (const auto& s : constructors.shadow->Body->List) body.push_back(s);
    constructors.shadow->Body->List = body;
  }

  // The arguments follow the parameter order set above. Captured variables are passed by plain
  // name, so their values are read in the enclosing method when the object is created.
  auto call = std::make_shared<mast::Call>();
  call->Function = mast::NewIdentifier(constructors.constructor->Name);
  if (hasOuter) call->Arguments.push_back(thisIdentifier());
  for (const auto& field : local.captured) call->Arguments.push_back(mast::NewIdentifier(field->Name));
  for (const auto& a : translated) call->Arguments.push_back(a);
  return {call, local.coverage, nullptr};
}

// A named class declared as a statement is refused with an error that carries the node's kind;
// nothing is declared or changed.
statementResult handleStatementLocalClass(transpiler&, Context&,
                                          const std::shared_ptr<jast::LocalClassDeclarationStmt>& s) {
  return statementResult{
      nullptr, nullptr,
      errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData(std::string(jast::KindName(s->kind))))};
}

}  // namespace quillmark::language::java::symbol
