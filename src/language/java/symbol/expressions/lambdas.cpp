// Lambdas: a struct made up for each lambda that implements the target
// functional interface, with the lambda body as its one method and one field
// per captured local variable; the lambda's value is the address of a
// literal of that struct, its fields set from the captured variables.
//
// The capture rule is shared with the members of local classes, which read
// the captured variables from fields of this.
#include <algorithm>
#include <map>

#include "language/java/ast/names.h"
#include "language/java/symbol/declarations/members.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/statements/statements.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

// An error without value and coverage, the form in which the handlers below give up.
expressionResult failed(ErrorPtr err) { return {nullptr, nullptr, std::move(err)}; }

// The method a lambda implements, with its body translated.
struct lambdaFunctionResult {
  // The struct's method, already rewritten to read its captures through the receiver.
  mast::FunctionPtr function;
  std::shared_ptr<location::Statement> coverage;
  // One entry per occurrence in the body, in order, so a variable read twice is listed twice until
  // uniqueInOrder reduces the list.
  std::vector<std::string> captured;
  // Set when the body mentions this; the caller then has to supply the field that the rewritten
  // body reads.
  bool capturesThis = false;
  ErrorPtr err;
};

// The body of a lambda as a block: an expression body becomes its statement,
// or the return of its value when the implemented method has results.
std::shared_ptr<jast::BlockStmt> lambdaBlock(const jast::LambdaExpr& e, bool returnsValue) {
  // A written block is handed on as it is, not copied.
  if (auto block = std::dynamic_pointer_cast<jast::BlockStmt>(e.Body)) return block;
  auto block = std::make_shared<jast::BlockStmt>();
  block->Range = e.Body != nullptr ? e.Body->Range : e.Range;
  auto statement = std::dynamic_pointer_cast<jast::ExpressionStmt>(e.Body);
  // For a method with results, x -> f(x) becomes { return f(x); }. Without results it stays {
  // f(x); }, as a return with a value would not fit. A missing body gives an empty block.
  if (statement == nullptr || !returnsValue) {
    if (e.Body != nullptr) block->Statements.push_back(e.Body);
    return block;
  }
  auto ret = std::make_shared<jast::ReturnStmt>();
  ret->Range = statement->Range;
  ret->Expression = statement->Expression;
  block->Statements.push_back(ret);
  return block;
}

// Builds the signature first, then translates the body in a scope of its own and last rewrites the
// captured names and this into reads of the receiver. The rewriting has to follow the translation,
// since it works on the model tree. The fields it reads are added later by handleExpressionLambda.
lambdaFunctionResult handleLambdaFunction(transpiler& t, Context& ctx, const jast::LambdaExpr& e,
                                          const mast::TypeStructPtr& parent,
                                          const mast::FunctionPtr& interfaceFunction) {
  auto fail = [](ErrorPtr err) { return lambdaFunctionResult{nullptr, nullptr, {}, false, std::move(err)}; };
  if (parent->IsInterface()) return fail(errs::NewInternalError(errs::ErrUnexpectedInterface, parent));
  auto f = std::make_shared<mast::Function>();
  f->Name = parent->Name + "//" + mast::FunctionName(interfaceFunction->Name);
  auto receiver = std::make_shared<mast::Variable>();
  // The rewritten captures refer to the receiver by this name. Its type starts as a plain
  // reference to the struct and is changed by handleExpressionLambda once it is known that there
  // are fields to read.
  receiver->Name = std::string(jast::LambdaIdentifier);
  receiver->Type = referenceTo(parent->Name);
  f->Receiver = receiver;
  f->Returns = interfaceFunction->Returns;
  if (e.Range.has_value()) f->SetCompactFileRange(t.location(ctx, e.Range));

  // Parameter types are written for all parameters or for none: (a, b) counts 0, (int a, int b)
  // counts 2, and a count of 1 out of 2 is refused.
  size_t typed = 0;
  for (const auto& p : e.Parameters) {
    if (p->Type != nullptr && p->Type->kind != jast::Kind::UnknownType) ++typed;
  }
  if (typed != 0 && typed != e.Parameters.size()) {
    return fail(errs::NewInternalError(errs::ErrMissingType, base::MakeData(std::to_string(e.Parameters.size()))));
  }
  // Untyped parameters take their types from the interface method by position, so the loop below
  // may index its parameters only when the counts agree.
  if (typed == 0 && e.Parameters.size() != interfaceFunction->Parameters.size()) {
    return fail(errs::NewInternalError(errs::ErrCallHasIncorrectAmountOfParameters, interfaceFunction));
  }
  for (size_t i = 0; i < e.Parameters.size(); ++i) {
    const auto& p = e.Parameters[i];
    // A parameter with a modifier, final for instance, is refused rather than translated without
    // it.
    if (!p->Modifiers.empty()) {
      return fail(errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData(p->Name->Identifier)));
    }
    auto v = std::make_shared<mast::Variable>();
    v->Name = p->Name->Identifier;
    if (typed != 0) {
      auto type = handleType(t, ctx, p->Type);
      if (!type.ok()) return fail(type.err);
      v->Type = type.value;
    } else {
      v->Type = interfaceFunction->Parameters[i]->Type;
    }
    if (p->Range.has_value()) v->SetCompactFileRange(t.location(ctx, p->Range));
    f->Parameters.push_back(v);
  }

  functionScope scope(t, f);
  if (scope.err() != nullptr) return fail(scope.err());
  // Read once the function's scope is entered and before the scope of the body is opened. What is
  // declared at this level or deeper belongs to the lambda; what lies below it belongs to the code
  // around it and may be captured.
  const int boundary = t.Scope->CurrentScopeLevel();
  lambdaFunctionResult out{f, coverageNode(e), {}, false, nullptr};
  out.err = t.Scope->Scoped([&]() -> ErrorPtr {
    // The parameters have to be in scope for the body's translation and also for the capture pass,
    // which looks names up again.
    for (const auto& p : f->Parameters) t.Scope->Add(p->Name, p);
    blockResult body = handleBlock(t, ctx, lambdaBlock(e, !interfaceFunction->Returns.empty()));
    if (body.err != nullptr) return body.err;
    f->Body = body.block;
    if (body.coverage != nullptr) {
      // The list of nested coverage is optional and has to be created before the first entry.
      if (!out.coverage->Statements.has_value()) out.coverage->Statements.emplace();
      out.coverage->Statements->push_back(body.coverage);
    }
    // For n -> n + k with k a local of the enclosing method, k becomes a select on the receiver,
    // while n is found at the lambda's own level and stays.
    captureResult captured = captureVariables(t, f->Body, mast::NewIdentifier(std::string(jast::LambdaIdentifier)),
                                              boundary);
    if (captured.err != nullptr) return captured.err;
    f->Body = std::dynamic_pointer_cast<mast::StatementBlock>(captured.node);
    out.captured = captured.names;
    // `this` in the body is the object where the lambda stands, whichever
    // object's method later calls it: it is read from a field of the lambda.
    if (t.Scope->Get("this") == nullptr) return nullptr;
    // captureVariables leaves this alone, so it gets a pass of its own. Where no this is in scope,
    // as in a static method, that pass is skipped.
    auto swapped = mast::Swap(
        f->Body, nullptr, [&](mast::Scope*, const mast::NodePtr& n) -> base::Result<mast::NodePtr> {
          auto id = std::dynamic_pointer_cast<mast::Identifier>(n);
          // A null node tells Swap to keep the node as it is.
          if (id == nullptr || id->Name != "this") return mast::NodePtr();
          out.capturesThis = true;
          auto select = std::make_shared<mast::ExpressionSelect>();
          select->Element = mast::NewIdentifier(std::string(jast::LambdaIdentifier));
          select->Selector = std::string(jast::OuterIdentifier);
          // Never null, as this is; a call on it needs the check all the same.
          return mast::NodePtr(mast::NewUnary(mast::ExpressionUnaryOperatorKind::EnsureNotNil, select));
        });
    if (!swapped.ok()) return swapped.err;
    f->Body = std::dynamic_pointer_cast<mast::StatementBlock>(swapped.value);
    return nullptr;
  });
  if (out.err != nullptr) return fail(out.err);
  return out;
}

// The functional method of a generic interface as the target's instance
// binds it, and that instance; null with the reason where the target binds
// no type argument it can be written with.
struct boundMethod {
  // Null when the method could not be bound; callers test this field and not the reason, which may
  // be empty.
  mast::FunctionPtr function;
  mast::TypePtr instance;
  // Starts with a colon because it is appended to the end of the caller's message.
  std::string reason;
};

// Whether a type names a type parameter in scope (of the enclosing method
// or class), which the lambda's struct, declared apart, cannot bind.
bool namesTypeParameter(transpiler& t, const mast::TypePtr& type) {
  // The parameter may sit deep inside: for a target Consumer<List<T>> within a method <T>, the
  // walk finds T below List.
  bool found = false;
  (void)mast::Walk(type, nullptr, false, [&](mast::Scope*, const mast::NodePtr& n) -> std::pair<bool, ErrorPtr> {
    auto reference = std::dynamic_pointer_cast<mast::TypeReference>(n);
    // A reference counts when its name is bound to a type parameter at this point, so a class of
    // the same name does not.
    if (reference != nullptr &&
        std::dynamic_pointer_cast<mast::TypeGenericParameter>(t.Scope->Get(reference->Name)) != nullptr) {
      found = true;
    }
    // The walk goes on only until the first hit.
    return {!found, nullptr};
  });
  return found;
}

boundMethod boundInterfaceMethod(transpiler& t, const mast::TypePtr& target, const mast::TypeStructPtr& interface,
                                 const mast::TypeStructPtr& declaring, const mast::FunctionPtr& method) {
  boundMethod out;
  // The bindings are keyed by the parameter names of the target's interface. Another interface
  // names its parameters independently, so they could bind the wrong ones or none.
  if (declaring != interface) {
    out.reason = ": its method is declared by another interface";
    return out;
  }
  // A raw target has no arguments to bind. The size check also allows the loop below to index both
  // lists with one counter.
  auto generic = mast::ResolveGenericInstanceAndStruct(*t.Scope, target);
  if (generic.err != nullptr || generic.instance == nullptr || generic.instance->IsRaw ||
      generic.instance->TypeArguments.size() != interface->TypeParameters.size()) {
    out.reason = ": the target binds no type arguments";
    return out;
  }
  // A wildcard argument stands for its bound, as Java types the lambda.
  std::map<std::string, mast::TypePtr> bindings;
  // The instance is rebuilt because the struct implements it without wildcards: for a target
  // Consumer<? super Integer> it is Consumer<Integer>.
  auto instance = std::make_shared<mast::TypeGenericInstance>();
  instance->Type = generic.instance->Type;
  for (size_t i = 0; i < interface->TypeParameters.size(); ++i) {
    mast::TypePtr argument = generic.instance->TypeArguments[i];
    if (auto wildcard = std::dynamic_pointer_cast<mast::TypeWildcard>(argument)) {
      // The bound of "? super X" is taken first, else that of "? extends X". An unbounded wildcard
      // has neither and leaves a null argument, which is refused next.
      argument = wildcard->AncestorOf != nullptr ? wildcard->AncestorOf : wildcard->DescendantOf;
    }
    if (argument == nullptr || namesTypeParameter(t, argument)) {
      out.reason = ": a type argument is a type parameter or unbounded";
      return out;
    }
    // For Function<String, Integer> this binds T to String and R to Integer, so that R apply(T) is
    // later copied as Integer apply(String).
    bindings[interface->TypeParameters[i]->Name] = argument;
    instance->TypeArguments.push_back(argument);
  }
  // The copy shares its parts with the interface's method. Both variable lists are therefore
  // replaced and filled with copies, or the binding would change the interface itself.
  auto function = std::make_shared<mast::Function>(*method);
  function->Parameters = mast::NodeList<mast::Variable>();
  function->Returns = mast::NodeList<mast::Variable>();
  auto rebind = [&](const mast::VariablePtr& v) -> base::Result<mast::VariablePtr> {
    auto type = bindTypeParameters(v->Type, bindings);
    if (!type.ok()) return type.err;
    auto copy = std::make_shared<mast::Variable>(*v);
    copy->Type = type.value;
    return copy;
  };
  for (const auto& p : method->Parameters) {
    auto v = rebind(p);
    // Leaves the function null and the reason empty, so the caller's message ends without a cause.
    if (!v.ok()) return out;
    function->Parameters.push_back(v.value);
  }
  for (const auto& r : method->Returns) {
    auto v = rebind(r);
    if (!v.ok()) return out;
    function->Returns.push_back(v.value);
  }
  // Set last, as a function that is present means success to the caller.
  out.function = function;
  out.instance = instance;
  return out;
}

}  // namespace

base::Result<mast::TypePtr> bindTypeParameters(const mast::TypePtr& type,
                                               const std::map<std::string, mast::TypePtr>& bindings) {
  // A missing type has nothing to bind and is returned unchanged.
  if (type == nullptr) return type;
  // Gives null for a node that is no reference and for a name without binding; both stay as they
  // are.
  auto replacement = [&](const mast::NodePtr& n) -> mast::TypePtr {
    auto reference = std::dynamic_pointer_cast<mast::TypeReference>(n);
    if (reference == nullptr) return nullptr;
    auto it = bindings.find(reference->Name);
    return it == bindings.end() ? nullptr : it->second;
  };
  // A type that is itself the parameter, such as T, is answered with its binding directly. A type
  // that contains it, such as List<T>, goes through the swap.
  if (auto whole = replacement(type)) return whole;
  auto swapped = mast::Swap(type, nullptr, [&](mast::Scope*, const mast::NodePtr& n) -> base::Result<mast::NodePtr> {
    return mast::NodePtr(replacement(n));
  });
  if (!swapped.ok()) return swapped.err;
  // The swap works on nodes in general, so the result has to be shown to be a type still.
  auto out = std::dynamic_pointer_cast<mast::Type>(swapped.value);
  if (out == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedType, swapped.value));
  return out;
}

captureResult captureVariables(transpiler& t, const mast::NodePtr& node, const mast::ExpressionPtr& receiverIdentifier,
                               int untilScopeLevelIndex) {
  captureResult out;
  // Only variables of the enclosing functions are captured: the global and
  // the dependency levels hold static fields, which stay where they are.
  const int outermost = std::max(t.Scope->GlobalIndex(), t.Scope->DependencyIndex());
  // The scope is passed along so that a name is looked up where it occurs. A local of the body
  // that hides an outer variable is found at its own, deeper level and stays.
  auto swapped = mast::Swap(node, t.Scope.get(),
                            [&](mast::Scope* scope, const mast::NodePtr& n) -> base::Result<mast::NodePtr> {
                              auto id = std::dynamic_pointer_cast<mast::Identifier>(n);
                              if (id == nullptr || id->Name == "this") return mast::NodePtr();
                              auto [bound, level] = scope->GetWithScope(id->Name);
                              // A name bound to something else than a variable, a type for
                              // instance, is not captured, nor is a name bound to nothing.
                              if (std::dynamic_pointer_cast<mast::Variable>(bound) == nullptr ||
                                  level >= untilScopeLevelIndex || level <= outermost) {
                                return mast::NodePtr();
                              }
                              out.names.push_back(id->Name);
                              auto select = std::make_shared<mast::ExpressionSelect>();
                              // The selects share one receiver node; it is not copied per
                              // occurrence.
                              select->Element = receiverIdentifier;
                              select->Selector = id->Name;
                              return mast::NodePtr(select);
                            });
  if (!swapped.ok()) {
    out.err = swapped.err;
    return out;
  }
  out.node = swapped.value;
  return out;
}

std::string lambdaStructName(transpiler& t, const std::string& interfaceName) {
  (void)t;
  return std::string(jast::LambdaIdentifier) + "/" + interfaceName;
}

expressionResult handleExpressionLambda(transpiler& t, Context& ctx, const std::shared_ptr<jast::LambdaExpr>& e,
                                        const mast::TypePtr& target) {
  // A lambda has no type of its own, so without a target there is no interface to implement.
  if (target == nullptr)
    return failed(errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("LambdaExpr")));
  auto resolved = mast::ResolveStruct(*t.Scope, target);
  if (!resolved.ok()) return failed(resolved.err);
  const mast::TypeStructPtr& interface = resolved.value;
  if (interface == nullptr || !interface->IsInterface()) {
    return failed(errs::NewInternalError(errs::ErrNotAnInterface, target));
  }
  // The count has to be exactly one: with none there is nothing to implement, and with several the
  // body could stand for either.
  std::vector<mast::FunctionPtr> methods = interface->MethodsAbstract(*t.Scope);
  if (methods.size() != 1) return failed(errs::NewInternalError(errs::ErrNotAFunctionalInterface, interface));
  // Taken from the method's path, so it names the interface that declares the method, which may be
  // a parent of the target's interface. A lambda without generics implements that one.
  const std::string interfaceName = mast::PathToSymbol(methods[0]->Name);
  mast::FunctionPtr implemented = methods[0];
  mast::TypePtr implements = referenceTo(interfaceName);
  // The method of a generic interface (BiConsumer<T, U>) is typed by its
  // type parameters: the lambda implements the instance the target names,
  // with the target's type arguments in the method's signature.
  auto declaring = std::dynamic_pointer_cast<mast::TypeStruct>(t.Scope->Get(interfaceName));
  // Either interface being generic leads here. An IntFn that extends Function<Integer, Integer>
  // without a method of its own has no parameters, but the declaring Function has, and the lambda
  // is refused.
  if (!interface->TypeParameters.empty() || (declaring != nullptr && !declaring->TypeParameters.empty())) {
    auto bound = boundInterfaceMethod(t, target, interface, declaring, methods[0]);
    if (bound.function == nullptr) {
      return failed(std::make_shared<errs::Problem>(
          nullptr, "a lambda of the generic interface " + interfaceName + " is not modelled" + bound.reason,
          errs::ProblemSeverityUnsupported));
    }
    implemented = bound.function;
    implements = bound.instance;
  }

  // The struct is a member type of the current class, as a local class is,
  // so that the engine resolves the receiver of its method by name.
  auto current = t.currentType();
  if (!current.ok()) return failed(current.err);
  auto owner = std::dynamic_pointer_cast<mast::TypeStruct>(current.value);
  if (owner == nullptr) return failed(errs::NewInternalError(errs::ErrNotATypeStruct, current.value));
  auto lambda = std::make_shared<mast::TypeStruct>();
  // Takes the first number whose name is free both among the owner's members and at the global
  // level.
  for (int n = 0;; ++n) {
    std::string simpleName = std::string(jast::LambdaIdentifier) + std::to_string(n);
    std::string name = mast::JoinDeclarationAndIdentifier(*owner, simpleName);
    if (owner->DeclaresNameDirectly(simpleName) || t.Scope->GetFromLevel(name, t.Scope->GlobalIndex()) != nullptr) {
      continue;
    }
    lambda->Name = name;
    break;
  }
  // Static, since the enclosing object comes in through a field set by the literal and not through
  // an implicit link.
  lambda->Modifier = mast::ModifierVisibilityPrivate | mast::ModifierStatic | mast::ModifierLocal;
  lambda->Implements.push_back(implements);
  if (e->Range.has_value()) lambda->SetCompactFileRange(t.location(ctx, e->Range));
  // The struct is registered before the body is translated. The method's receiver refers to it by
  // name, and a lambda inside the body that lands in the same owner finds the number taken and
  // uses the next one. From here on a failure has to leave through drop.
  if (auto err = owner->AddDeclaration(lambda)) return failed(err);
  t.addIdentifier(owner, lambda);
  t.Scope->AddGlobal(lambda->Name, lambda);
  t.FileOfDeclaration[mast::NodePtr(lambda)] = ctx.AnalyzeFile;
  // Takes the half-built struct out of its owner again. A method reference relies on this: its
  // first attempt may fail and a second one then declares a struct anew.
  auto drop = [&](ErrorPtr err) {
    t.Taint(mast::NodePtr(lambda), nullptr);
    for (size_t i = 0; i < owner->Declarations.size(); ++i) {
      if (owner->Declarations[i] != lambda) continue;
      (void)removeTaintedDeclarationFromStruct(t, owner, i);
      owner->InvalidateMemberCache();
      // The list has just changed, so the index must not be used further.
      break;
    }
    return failed(std::move(err));
  };

  std::shared_ptr<location::Statement> coverage;
  std::vector<std::string> captured;
  bool capturesThis = false;
  mast::FunctionPtr function;
  // The results are copied out of the closure because the fields below are added after its scope
  // has closed.
  ErrorPtr err = t.Scope->Scoped([&]() -> ErrorPtr {
    t.Scope->Add(lambda->Name, lambda);
    lambdaFunctionResult method = handleLambdaFunction(t, ctx, *e, lambda, implemented);
    if (method.err != nullptr) return method.err;
    if (auto err = lambda->AddDeclaration(method.function)) return err;
    t.FileOfDeclaration[mast::NodePtr(method.function)] = ctx.AnalyzeFile;
    coverage = method.coverage;
    captured = method.captured;
    capturesThis = method.capturesThis;
    function = method.function;
    return nullptr;
  });
  if (err != nullptr) return drop(err);

  // The captured variables and this, read where the lambda stands into
  // fields of the literal, which the method reads through its receiver.
  auto literal = std::make_shared<mast::LiteralComposite>();
  // The literal refers to the struct object itself, so the fields added to it from here on belong
  // to the literal's type as well.
  literal->Type = lambda;
  if (e->Range.has_value()) literal->SetCompactFileRange(t.location(ctx, e->Range));
  if (!captured.empty() || capturesThis) {
    // A method that reads fields gets its receiver through a pointer; one without captures keeps
    // the plain reference. The change reaches the struct's declaration, as both hold the same
    // function.
    function->Receiver->Type = convertPointerTypes(t, referenceTo(lambda->Name));
  }
  if (capturesThis) {
    // Looked up outside the lambda's scope, this is the object where the lambda stands, and its
    // type becomes the type of the field.
    auto self = std::dynamic_pointer_cast<mast::Variable>(t.Scope->Get("this"));
    if (self == nullptr) return drop(errs::NewInternalError(errs::ErrUnsupportedNode, base::MakeData("this")));
    auto field = std::make_shared<mast::Variable>();
    field->Name = std::string(jast::OuterIdentifier);
    field->Type = self->Type;
    if (auto err = lambda->AddDeclaration(field)) return drop(err);
    t.FileOfDeclaration[mast::NodePtr(field)] = ctx.AnalyzeFile;
    auto value = std::make_shared<mast::ExpressionFieldValue>();
    value->Field = field->Name;
    value->Value = mast::InSlot(jast::ThisIdentifier);
    literal->Values.push_back(value);
  }
  // For x -> x + k + k the capture list is k, k, but the struct gets one field and the literal one
  // value.
  for (const auto& name : uniqueInOrder(captured)) {
    // The lambda's scope is closed here, so the name leads to the enclosing variable, whose type
    // the field takes over.
    auto variable = std::dynamic_pointer_cast<mast::Variable>(t.Scope->Get(name));
    if (variable == nullptr) return drop(errs::NewInternalError(errs::ErrUnsupportedNode, base::MakeData(name)));
    auto field = std::make_shared<mast::Variable>();
    field->Name = name;
    field->Type = variable->Type;
    if (auto err = lambda->AddDeclaration(field)) return drop(err);
    t.FileOfDeclaration[mast::NodePtr(field)] = ctx.AnalyzeFile;
    auto value = std::make_shared<mast::ExpressionFieldValue>();
    value->Field = name;
    // A plain name and no select: when this lambda stands inside another one, the capture pass
    // over the outer body can turn it into a read of the outer lambda's field.
    value->Value = mast::NewIdentifier(name);
    literal->Values.push_back(value);
  }
  // Members may have been looked up before the fields were added, so the cached view of the struct
  // has to go.
  lambda->InvalidateMemberCache();
  return {mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, literal), coverage, nullptr};
}

namespace {

// The nodes made for a method reference take its range, so messages and locations point at the
// reference in the source.
template <class N>
std::shared_ptr<N> at(const std::optional<jast::Range>& range) {
  auto n = std::make_shared<N>();
  n->Range = range;
  return n;
}

std::shared_ptr<jast::SimpleName> simpleName(std::string identifier) {
  auto n = std::make_shared<jast::SimpleName>();
  n->Identifier = std::move(identifier);
  return n;
}

std::shared_ptr<jast::NameExpr> nameExpression(const std::string& identifier, const std::optional<jast::Range>& range) {
  auto n = at<jast::NameExpr>(range);
  n->Name = simpleName(identifier);
  return n;
}

// A class type written as the name expression that names it in a call.
jast::ExpressionPtr typeAsName(const jast::ClassOrInterfaceType& type, const std::optional<jast::Range>& range) {
  // Works outward from the last part: Map.Entry becomes the access of Entry on the name Map, with
  // one recursion per qualifier.
  if (type.Scope == nullptr) return nameExpression(type.Name->Identifier, range);
  auto n = at<jast::FieldAccessExpr>(range);
  n->Scope = typeAsName(*type.Scope, range);
  n->Name = simpleName(type.Name->Identifier);
  return n;
}

// The lambda a method reference stands for, with one untyped parameter per
// parameter of the implemented method: the call of the method on this
// (this::m, super::m), the creation of the object (Type::new), or the call
// of Type.m, static (withReceiver false) or on the first parameter with the
// others as arguments. A reference bound to another expression is refused:
// Java evaluates that receiver once, where the reference stands.
base::Result<std::shared_ptr<jast::LambdaExpr>> referenceAsLambda(transpiler& t, const jast::MethodReferenceExpr& e,
                                                                  size_t parameters, bool withReceiver) {
  auto lambda = at<jast::LambdaExpr>(e.Range);
  std::vector<jast::ExpressionPtr> arguments;
  for (size_t i = 0; i < parameters; ++i) {
    auto p = std::make_shared<jast::Parameter>();
    p->Range = e.Range;
    // A slash cannot occur in a Java identifier, so these names do not collide with a variable of
    // the source.
    p->Name = simpleName(std::string(jast::LambdaIdentifier) + "/" + std::to_string(i));
    lambda->Parameters.push_back(p);
    arguments.push_back(nameExpression(p->Name->Identifier, e.Range));
  }
  // These forms are reported as unsupported problems and not as internal errors.
  auto refused = [&](const std::string& what) {
    return ErrorPtr(std::make_shared<errs::Problem>(nullptr, "a method reference " + what + " is not modelled",
                                                    errs::ProblemSeverityUnsupported));
  };
  if (!e.TypeArguments.empty()) return refused("with type arguments");
  jast::ExpressionPtr receiver;
  std::shared_ptr<jast::ClassOrInterfaceType> type;
  if (e.Scope == nullptr) return refused("without receiver");
  if (e.Scope->kind == jast::Kind::ThisExpr || e.Scope->kind == jast::Kind::SuperExpr) {
    receiver = e.Scope;
  } else if (auto typed = jast::As<jast::TypeExpr>(e.Scope)) {
    type = jast::As<jast::ClassOrInterfaceType>(typed->Type);
    if (type == nullptr) return refused("of this type");
  } else if (auto name = jast::As<jast::NameExpr>(e.Scope);
             name != nullptr &&
             std::dynamic_pointer_cast<mast::Variable>(t.Scope->Get(name->Name->Identifier)) == nullptr) {
    // A bare name before the :: may be a type or a variable. It is taken as a type unless a
    // variable of that name is in scope, which leads to the refusal below.
    type = std::make_shared<jast::ClassOrInterfaceType>();
    type->Name = name->Name;
  } else {
    return refused("on a value");
  }
  if (e.Identifier == "new") {
    // No type is known when the scope is this or super, and neither can be created.
    if (type == nullptr) return refused("to a constructor of this kind");
    auto creation = at<jast::ObjectCreationExpr>(e.Range);
    creation->Type = type;
    creation->Arguments = arguments;
    receiver = creation;
  } else {
    // With two parameters the call is this.m(p0, p1), p0.m(p1) for withReceiver, or Type.m(p0,
    // p1).
    auto call = at<jast::MethodCallExpr>(e.Range);
    call->Name = simpleName(e.Identifier);
    if (receiver != nullptr) {
      call->Scope = receiver;
    } else if (withReceiver) {
      // Guards the access to the first argument, which an empty list does not have.
      if (arguments.empty()) return refused("without parameters");
      call->Scope = arguments.front();
      // The first parameter is now the receiver and must not be passed a second time.
      arguments.erase(arguments.begin());
    } else {
      call->Scope = typeAsName(*type, e.Range);
    }
    call->Arguments = arguments;
    receiver = call;
  }
  // An expression statement and not a return: lambdaBlock adds the return when the implemented
  // method has results.
  auto body = at<jast::ExpressionStmt>(e.Range);
  body->Expression = receiver;
  lambda->Body = body;
  return lambda;
}

}  // namespace

expressionResult handleExpressionMethodReference(transpiler& t, Context& ctx,
                                                 const std::shared_ptr<jast::MethodReferenceExpr>& e,
                                                 const mast::TypePtr& target) {
  if (target == nullptr) {
    return failed(errs::NewInternalError(errs::ErrUnsupportedASTNode, base::MakeData("MethodReferenceExpr")));
  }
  // handleExpressionLambda repeats these checks, but the number of parameters is needed before the
  // lambda can be written.
  auto resolved = mast::ResolveStruct(*t.Scope, target);
  if (!resolved.ok()) return failed(resolved.err);
  if (resolved.value == nullptr || !resolved.value->IsInterface()) {
    return failed(errs::NewInternalError(errs::ErrNotAnInterface, target));
  }
  std::vector<mast::FunctionPtr> methods = resolved.value->MethodsAbstract(*t.Scope);
  if (methods.size() != 1) return failed(errs::NewInternalError(errs::ErrNotAFunctionalInterface, resolved.value));
  const size_t parameters = methods[0]->Parameters.size();
  // The static reading is tried first. For String::length on one parameter it gives
  // String.length(p0), and when that fails the second attempt gives p0.length().
  auto asStatic = referenceAsLambda(t, *e, parameters, false);
  if (!asStatic.ok()) return failed(asStatic.err);
  expressionResult r = handleExpressionLambda(t, ctx, asStatic.value, target);
  // this, super and new have one reading only, so a failure with them is final.
  const bool typeScope = e->Scope != nullptr && e->Scope->kind != jast::Kind::ThisExpr &&
                         e->Scope->kind != jast::Kind::SuperExpr && e->Identifier != "new";
  // Without parameters there is no receiver to take, and the first result stands, error or not.
  if (r.err == nullptr || !typeScope || parameters == 0) return r;
  // Type::m of an instance method: the first parameter is the receiver.
  auto withReceiver = referenceAsLambda(t, *e, parameters, true);
  if (!withReceiver.ok()) return failed(withReceiver.err);
  expressionResult instance = handleExpressionLambda(t, ctx, withReceiver.value, target);
  // When both readings fail, the error of the static one is reported.
  return instance.err == nullptr ? instance : r;
}

// Keeps the first occurrence of each name, so b, a, b gives b, a. The order matters: it is the
// order in which the lambda's fields are declared and its literal is filled.
std::vector<std::string> uniqueInOrder(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& name : names) {
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  return out;
}

}  // namespace quillmark::language::java::symbol
