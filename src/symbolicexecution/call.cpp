// Calls: entering callees on the path's own stack, answering calls on mocked
// interface inputs, and the recorded variables of mocked calls.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/class_hierarchy.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {

enum callPhase : PathItemPhase {
  callPhaseArrival = 0,
  callPhaseReceiver = 1,
  callPhaseArguments = 2,
  callPhaseEnter = 3,
  callPhaseReturned = 4,
};

// The callee of the call; no function and no error is "unknown function".
ast::FunctionLookup lookupCallee(Path& path, const ast::Call& call) {
  auto lookup = path.scope.GetFunctionWithEffectiveReceiver(call.Function);
  if (lookup.err == nullptr && lookup.function == nullptr) {
    lookup.err = internalError(errors::ErrUnknownFunction, call.Function);
  }
  return lookup;
}

// The problem that ends a path at a call the engine cannot follow exactly
// (an override, or a part of an object let out as the object).
base::ErrorPtr unsupportedAccess(base::DataPtr call) {
  return std::make_shared<const errors::Problem>(internalError(errors::ErrUnsupportedAccess, std::move(call)), "",
                                                 errors::ProblemSeverityUnsupported);
}

bool hasNamedReceiver(const ast::Function& f) { return f.Receiver != nullptr && !f.Receiver->Name.empty(); }

// A receiver that must not be nil, checked when the call is made: after the
// arguments are evaluated, whose own failures come first. Null without
// arguments (nothing to put first) or without such a check.
std::shared_ptr<ast::ExpressionUnary> receiverCheckedAtCall(const ast::ExpressionPtr& receiver, const ast::Call& call) {
  if (call.Arguments.empty()) return nullptr;
  auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(receiver);
  if (u == nullptr || u->Operator != ast::ExpressionUnaryOperatorKind::EnsureNotNil || u->X == nullptr) return nullptr;
  return u;
}

// A method called on a nil pointer: where the call still needs that outcome,
// a copy of the path with a nil receiver is solved as a nil dereference; the
// path itself goes on with a receiver that is not nil.
base::ErrorPtr checkReceiverForNilDereference(quillmarkExecution& ex, Path& path, const ast::NodePtr& origin,
                                              const ast::ExpressionPtr& receiver) {
  if (receiver->KindId() == ast::NodeKind::Literal || receiver->KindId() == ast::NodeKind::LiteralComposite) {
    return nullptr;
  }
  // A receiver this path made itself (a constructor's new object) is never nil.
  if (path.IsNeverNil(receiver)) return nullptr;
  // Static initialisation explored on its own: see
  // checkExpressionForNilDereferenceProblem.
  if (ex.forcedSidesUnchecked) {
    ex.addConstraint(path, NewUnary(ast::ExpressionUnaryOperatorKind::Not,
                                    NewUnary(ast::ExpressionUnaryOperatorKind::IsNil, receiver)));
    return nullptr;
  }
  auto isNil = NewUnary(ast::ExpressionUnaryOperatorKind::IsNil, receiver);
  auto err = ex.withNewErrorPath(path, origin, NodeCoverageErrorNilDereference, [&](Path& errorPath) {
    ex.addConstraint(errorPath, isNil);
    auto solved = ex.solveCompletePathAndSendTest(errorPath, PathResultNilDereference);
    return solved.err;
  });
  if (err) return err;
  ex.addConstraint(path, NewUnary(ast::ExpressionUnaryOperatorKind::Not, isNil));
  return nullptr;
}

// Whether the callee's body counts for the analysed function's coverage: a
// shimmed function called directly by the analysed function, which is a shim.
bool calleeCoverageIsPending(quillmarkExecution& ex, Path& path, const ast::Function& callee) {
  // The inherited method an abstract class's forwarder calls is the method
  // under test.
  if (ex.inheritedMethod != nullptr && path.scope.Stack.size() == 2 && callee.Name == ex.inheritedMethod->Name) {
    return true;
  }
  if (!callee.IsShimmed() || ex.symbol == nullptr || ex.symbol->Function == nullptr) return false;
  const auto& stack = path.scope.Stack;
  if (stack.size() < 2) return false;
  const auto& caller = stack[stack.size() - 2];
  const auto& analysed = ex.symbol->Function;
  const bool same = caller == analysed || (!caller->Name.empty() && caller->Name == analysed->Name);
  return same && caller->IsShim();
}

// A callee that is never explored on its own (a private method or a local
// function) declared in the explored function's outermost class: its code is
// run only through callers such as the explored function, so what of it no
// test has shown yet counts as new code of this exploration.
bool calleeIsHelper(const quillmarkExecution& ex, const ast::Function& callee) {
  if (!(callee.IsPrivate() || callee.IsLocal()) || callee.IsInitializer()) return false;
  if (ex.symbol == nullptr || ex.symbol->Function == nullptr) return false;
  const auto own = ast::SymbolPackageAndRootClassName(ex.symbol->Function->Name);
  return !own.second.empty() && own == ast::SymbolPackageAndRootClassName(callee.Name);
}

HandlerResult answerFromMock(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                             const ast::FunctionPtr& callee, const Parameters::MockPtr& mock) {
  if (auto err = path.Return()) return handlerFailure(err);
  std::vector<ast::ExpressionPtr> arguments(item->Results.begin() + 1, item->Results.end());
  auto results = recordMockCall(ex, path, callee, arguments, mock);
  if (results.err) return handlerFailure(results.err);
  if (item->Parent != nullptr) {
    item->Parent->Results.insert(item->Parent->Results.end(), results.value.begin(), results.value.end());
  }
  return handlerNext(item->Parent);
}

// A value that selects a part of an object (a chain of "@" parent fields,
// or of any fields with throughFields, nil checks aside): the object it
// belongs to, and the parts from that object outward.
struct PartChain {
  ast::ExpressionPtr root;
  std::vector<std::string> parts;
};

PartChain partChain(ast::ExpressionPtr e, bool throughFields = false) {
  PartChain chain;
  for (;;) {
    auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(e);
    if (u != nullptr && u->Operator == ast::ExpressionUnaryOperatorKind::EnsureNotNil && u->X != nullptr) {
      e = u->X;
      continue;
    }
    auto part = std::dynamic_pointer_cast<ast::ExpressionSelect>(e);
    if (part == nullptr || (!throughFields && !ast::IsInheritedFieldName(part->Selector))) break;
    chain.parts.insert(chain.parts.begin(), part->Selector);
    e = part->Element;
  }
  chain.root = std::move(e);
  return chain;
}

// The place of the part of an object that a receiver value selects
// (root.@P…, or root.f… through fields, nil checks aside), with the root
// followed through references to the variable that holds the object; null
// where the root is no variable bound at the version the value read.
std::shared_ptr<const Path::PartReceiver> partPlace(Path& path, const ast::ExpressionPtr& value,
                                                    const std::string& receiver, bool throughFields) {
  auto [e, parts] = partChain(value, throughFields);
  // The root and the version the value read: a variable, or a reference
  // (a memory object) with the level that binds it.
  std::string version;
  std::string name;
  int level = 0;
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(e)) {
    version = v->Name;
    name = nameOfSSAVariableName(v->Name);
    auto [entry, found] = path.scope.GetWithScope(name);
    if (entry == nullptr) return nullptr;
    level = found;
  } else if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(e)) {
    version = r->Reference;
    name = nameOfSSAVariableName(r->Reference);
    level = static_cast<int>(r->ScopeLevelIndex);
  }
  // The caller's own receiver, itself a part's: the callee's writes go into
  // it and on into the caller's place.
  std::shared_ptr<const Path::PartReceiver> outer;
  if (path.partFrames.size() >= 2) outer = path.partFrames[path.partFrames.size() - 2];
  if (outer != nullptr && (name != outer->receiver || std::dynamic_pointer_cast<ast::Variable>(e) == nullptr)) {
    outer = nullptr;
  }
  if ((parts.empty() && outer == nullptr) || name.empty() || level < 0 || level >= path.scope.CurrentScopeLevel()) {
    return nullptr;
  }
  ast::NodePtr entry = path.scope.GetFromLevel(name, level);
  for (int hops = 0; entry != nullptr && hops < 16; ++hops) {
    auto r = std::dynamic_pointer_cast<ast::VariableReference>(entry);
    if (r == nullptr) break;
    const std::string target = nameOfSSAVariableName(r->Reference);
    if (target == name && r->ScopeLevelIndex == level) {
      if (r->Reference != version) return nullptr;
      auto out = std::make_shared<Path::PartReceiver>();
      *out = Path::PartReceiver{receiver, std::move(parts), name, level, outer, false, {}};
      return out;
    }
    name = target;
    level = static_cast<int>(r->ScopeLevelIndex);
    if (level < 0 || level >= path.scope.CurrentScopeLevel()) return nullptr;
    entry = path.scope.GetFromLevel(name, level);
  }
  auto v = std::dynamic_pointer_cast<ast::Variable>(entry);
  if (v == nullptr || v->Name != version) return nullptr;
  auto out = std::make_shared<Path::PartReceiver>();
  *out = Path::PartReceiver{receiver, std::move(parts), name, level, outer, false, {}};
  return out;
}

// Whether an argument of the call names the root that a bound receiver's
// writes go into: a memory object passed by reference is a second name of
// it in the callee, through which the callee could write the receiver's
// object while the receiver holds it.
bool argumentNamesRoot(const Path::PartReceiver& part, const std::vector<ast::ExpressionPtr>& arguments) {
  for (ast::ExpressionPtr e : arguments) {
    for (;;) {
      if (auto c = std::dynamic_pointer_cast<ast::ExpressionCast>(e)) {
        e = c->X;
        continue;
      }
      auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(e);
      if (u != nullptr && u->Operator == ast::ExpressionUnaryOperatorKind::EnsureNotNil && u->X != nullptr) {
        e = u->X;
        continue;
      }
      break;
    }
    std::string name;
    if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(e)) name = nameOfSSAVariableName(r->Reference);
    if (auto v = std::dynamic_pointer_cast<ast::Variable>(e)) name = nameOfSSAVariableName(v->Name);
    for (const Path::PartReceiver* p = &part; p != nullptr && !name.empty(); p = p->outer.get()) {
      if (name == p->root) return true;
    }
  }
  return false;
}

// The place a method called on an object that a field holds (this.f.m(),
// p.next.m()) runs on: like a part, the field's object is bound to its
// place, so that every write into the receiver is written into the field at
// the same step. That holds only where the field's object has no other name
// on the path: no field of the chain was copied, the root is no static field
// that the callee could write under its own name, the method keeps its
// receiver in, and the receiver is of the field's own type. Null where any of
// these fails (the receiver is then a copy, and a write into it is refused).
base::Result<std::shared_ptr<const Path::PartReceiver>> fieldPlace(Path& path, const ast::ExpressionPtr& value,
                                                                   const ast::Function& callee,
                                                                   std::vector<std::string>& fields,
                                                                   bool resultDiscarded) {
  using Place = std::shared_ptr<const Path::PartReceiver>;
  fields.clear();
  auto [root, parts] = partChain(value, true);
  for (const std::string& p : parts) {
    if (!ast::IsInheritedFieldName(p)) fields.push_back("." + p);
  }
  if (fields.empty()) return partPlace(path, value, callee.Receiver->Name, false);
  for (const std::string& f : fields) {
    if (const bool* shared = path.sharedObjects.Find(f); shared != nullptr && *shared) return Place();
  }
  if (auto v = std::dynamic_pointer_cast<ast::Variable>(root)) {
    if (!ast::PathToSymbol(nameOfSSAVariableName(v->Name)).empty()) return Place();
  } else if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(root)) {
    if (!ast::PathToSymbol(nameOfSSAVariableName(r->Name)).empty()) return Place();
  } else {
    return Place();
  }
  auto valueType = ast::ResolveExpressionType(path.scope, value);
  if (valueType.err) return valueType.err;
  auto have = ast::resolveAllReferences(path.scope, valueType.value, true);
  if (have.err) return have.err;
  auto want = ast::resolveAllReferences(path.scope, callee.Receiver->Type, true);
  if (want.err) return want.err;
  if (ast::CompareNodes(have.value, want.value) != 0) return Place();
  auto out = letsReceiverOut(path, callee);
  if (out.err) return out.err;
  if (out.value) return Place();
  // A receiver given back would be a second name of the field's object,
  // unless the call is a statement of its own and nothing takes it
  // (builder.append(c);).
  if (!resultDiscarded) {
    auto returned = returnsItsReceiver(path, callee);
    if (returned.err) return returned.err;
    if (returned.value) return Place();
  }
  return partPlace(path, value, callee.Receiver->Name, true);
}

// Whether the value (or variable) has an interface as its type.
bool isInterfaceValue(Path& path, const ast::ExpressionPtr& value) {
  if (value == nullptr) return false;
  auto t = ast::ResolveExpressionType(path.scope, value);
  if (t.err || t.value == nullptr) return false;
  auto s = ast::ResolveStruct(path.scope, t.value);
  return !s.err && s.value != nullptr && s.value->IsInterface();
}

// Whether value has the type of the call's result, both resolved.
base::Result<bool> sameResolvedType(Path& path, const ast::ExpressionPtr& value,
                                    const std::shared_ptr<ast::Call>& call) {
  auto have = ast::ResolveExpressionType(path.scope, value);
  if (have.err) return have.err;
  auto want = ast::ResolveExpressionType(path.scope, call);
  if (want.err) return want.err;
  if (have.value == nullptr || want.value == nullptr) return false;
  auto a = ast::resolveAllReferences(path.scope, have.value, false);
  if (a.err) return a.err;
  auto b = ast::resolveAllReferences(path.scope, want.value, false);
  if (b.err) return b.err;
  return a.value != nullptr && b.value != nullptr && a.value->Compare(b.value.get()) == 0;
}

HandlerResult enterCallee(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                          const std::shared_ptr<ast::Call>& call) {
  auto lookup = lookupCallee(path, *call);
  if (lookup.err) return handlerFailure(lookup.err);
  ast::FunctionPtr callee = lookup.function;
  const bool withReceiver = lookup.receiver != nullptr;
  if (withReceiver && callee->Receiver == nullptr) {
    return handlerFailure(internalError(errors::ErrMissingReceiver, callee));
  }
  const size_t offset = withReceiver ? 1 : 0;
  if (item->Results.size() < offset + callee->Parameters.size()) {
    return handlerFailure(internalError(errors::ErrCallHasIncorrectAmountOfParameters, call));
  }

  // A call on the analysed object runs what the object's class resolves.
  ObjectCall onObject;
  if (withReceiver && ex.objectClass != nullptr && !path.objectFrames.empty() && path.objectFrames.back() &&
      hasNamedReceiver(*callee) && path.parameters.Receiver != nullptr) {
    auto dispatched = dispatchOnObject(path, ex.objectClass, path.parameters.Receiver, lookup.receiver, *call, callee);
    if (dispatched.err) return handlerFailure(dispatched.err);
    if (dispatched.value.unresolved) return ex.endPathAsUnsupported(path, dispatched.value.unresolved);
    onObject = std::move(dispatched.value);
    if (onObject.runs != nullptr) callee = onObject.runs;
  }

  // A call on an object under construction runs what the object's class
  // resolves where that is sure (see dispatchOnConstructedObject).
  ConstructedCall constructed;
  if (withReceiver && !onObject.onObject && onObject.runs == nullptr) {
    // The receiver as written (this, &this.@P), not its effective form.
    ast::ExpressionPtr written = lookup.receiver;
    if (auto select = std::dynamic_pointer_cast<ast::ExpressionSelect>(call->Function)) written = select->Element;
    auto dispatched = dispatchOnConstructedObject(path, written, item->Results[0], *call, callee);
    if (dispatched.err) return handlerFailure(dispatched.err);
    constructed = std::move(dispatched.value);
    if (constructed.runs != nullptr) {
      callee = constructed.runs;
      onObject.runs = constructed.runs;
      onObject.receiver = constructed.receiver;
    }
  }

  // A call on an object this path made, or on the receiver of a method
  // running on a part of one, runs what the object's class resolves (see
  // dispatchOnMadeObject).
  if (withReceiver && !onObject.onObject && onObject.runs == nullptr && constructed.frame == nullptr) {
    ast::ExpressionPtr written = lookup.receiver;
    if (auto select = std::dynamic_pointer_cast<ast::ExpressionSelect>(call->Function)) written = select->Element;
    auto dispatched = dispatchOnMadeObject(path, written, item->Results[0], *call, callee);
    if (dispatched.err) return handlerFailure(dispatched.err);
    if (dispatched.value.runs != nullptr) {
      callee = dispatched.value.runs;
      onObject.runs = dispatched.value.runs;
      onObject.receiver = dispatched.value.receiver;
    }
  }

  // A method of an interface called on a value made from an object of a
  // known class runs that class's method on the object. A default method
  // called on a value of the interface runs its own body only where the
  // object is known not to declare it anew (a mock answers it below).
  bool refusedDefault = false;
  if (withReceiver && !onObject.onObject && onObject.runs == nullptr) {
    const bool interfaceDefault = !callee->IsAbstract() && callee->Receiver != nullptr &&
                                  isInterfaceValue(path, item->Results[0]) && isInterfaceValue(path, callee->Receiver);
    // A default method of a generic interface is left as it was.
    if (callee->IsAbstract() || (interfaceDefault && call->TypeArguments.empty())) {
      auto dispatched = dispatchOnInterfaceValue(path, *call, item->Results[0], *callee);
      if (dispatched.err) return handlerFailure(dispatched.err);
      if (dispatched.value.runs != nullptr) {
        callee = dispatched.value.runs;
        item->Results[0] = dispatched.value.receiver;
      } else {
        refusedDefault = interfaceDefault && !dispatched.value.keepsDefault;
      }
    } else {
      refusedDefault = interfaceDefault;
    }
  }

  // A value declared as Object may hold a text given as input, whose class
  // runs its own method: that case ends as unsupported, the rest goes on
  // with the method of Object.
  if (withReceiver && !onObject.onObject && onObject.runs == nullptr && hasNamedReceiver(*callee)) {
    ast::ExpressionPtr receiver = item->Results[0];
    if (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(receiver);
        u != nullptr && u->Operator == ast::ExpressionUnaryOperatorKind::EnsureNotNil) {
      receiver = u->X;
    }
    auto text = textOverridesCallOnObject(path, receiver, *callee);
    if (text.err) return handlerFailure(text.err);
    if (text.value != nullptr) {
      auto isText = std::make_shared<ast::ExpressionInstanceOf>();
      isText->X = receiver;
      isText->Type = text.value;
      auto textPath = ex.clone(path);
      ex.addConstraint(*textPath, isText);
      auto ended = ex.endPathAsUnsupported(*textPath, unsupportedAccess(call));
      if (ended.err) return ended;
      ex.addConstraint(path, ast::NewNot(isText));
    }
  }

  if (auto err = path.Call(callee)) return handlerFailure(err);
  if (onObject.onObject) path.objectFrames.back() = true;
  if (constructed.frame != nullptr) path.constructedFrames.back() = constructed.frame;

  if (withReceiver && hasNamedReceiver(*callee) && item->Results[0]->KindId() == ast::NodeKind::Variable) {
    auto receiver = std::dynamic_pointer_cast<ast::Variable>(item->Results[0]);
    auto mock = path.parameters.GetMock(path.scope, receiver);
    if (mock.err) return handlerFailure(mock.err);
    if (mock.value != nullptr) return answerFromMock(ex, path, item, callee, mock.value);
  }

  // Only this path ends: what it cannot run is the object's own method.
  if (refusedDefault) return ex.endPathAsUnsupported(path, unsupportedAccess(call));
  // An abstract method on an object of unknown class: whatever override runs
  // is unknown, so this path ends; the method's other paths (the receiver
  // null among them) keep their tests.
  if (callee->IsAbstract()) {
    return ex.endPathAsUnsupported(
        path, std::make_shared<const errors::Problem>(internalError(errors::ErrUnsupportedAccess, callee), "",
                                                      errors::ProblemSeverityUnsupported));
  }
  if (callee->Body == nullptr) return handlerFailure(internalError(errors::ErrMissingBody, callee));

  if (auto err = call->ScopeVisit(path.scope)) return handlerFailure(err);

  if (withReceiver && onObject.runs != nullptr) {
    // The object's own method, on the object or on the part that declares
    // it; a part must not be let out as the object.
    if (onObject.receiver != path.parameters.Receiver) {
      auto out = letsReceiverOut(path, *callee);
      if (out.err) return handlerFailure(out.err);
      if (out.value) {
        return ex.endPathAsUnsupported(path, unsupportedAccess(call));
      }
    }
    auto declared = ex.createDeclaration(path, callee->Receiver->Name, callee->Receiver->Type, onObject.receiver);
    if (declared.err) return handlerFailure(declared.err);
  } else if (withReceiver && hasNamedReceiver(*callee)) {
    auto expressionType = lookup.receiver->ExpressionType(path.scope);
    if (expressionType.err) return handlerFailure(expressionType.err);
    auto receiverType = ast::ResolveReferences(path.scope, expressionType.value);
    if (receiverType.err) return handlerFailure(receiverType.err);
    // A method the receiver's type only inherits or gets from an interface
    // would run with a receiver of another type than it was written for.
    auto inherits = ast::Inherits(path.scope, receiverType.value, callee->Receiver->Type);
    if (inherits.err) return handlerFailure(inherits.err);
    auto implements = ast::Implements(path.scope, receiverType.value, callee->Receiver->Type);
    if (implements.err) return handlerFailure(implements.err);
    if (inherits.value || implements.value) return handlerFailure(internalError(errors::ErrUnsupportedAccess, call));
    // The call binds the method of the receiver's declared class, which is
    // not what runs where an override may run or where the method, run on a
    // part of the object, lets that part out as the object.
    auto override = callMayRunAnOverride(path, lookup.receiver, *callee);
    if (override.err) return ex.endPathAsUnsupported(path, override.err);
    if (override.value) {
      return ex.endPathAsUnsupported(path, unsupportedAccess(call));
    }
    item->ReturnedObject = nullptr;
    if (onInheritedPart(lookup.receiver)) {
      auto out = letsReceiverOut(path, *callee);
      if (out.err) return handlerFailure(out.err);
      if (out.value) {
        return ex.endPathAsUnsupported(path, unsupportedAccess(call));
      }
      // A method that gives its receiver back (a builder's setter returning
      // this) gives back the object, not its part.
      auto returned = returnsItsReceiver(path, *callee);
      if (returned.err) return handlerFailure(returned.err);
      if (returned.value) item->ReturnedObject = partChain(item->Results[0]).root;
    }

    const auto& value = item->Results[0];
    auto valueType = ast::ResolveExpressionType(path.scope, value);
    if (valueType.err) return handlerFailure(valueType.err);
    if (ast::IsPointer(valueType.value)) {
      if (auto err = checkReceiverForNilDereference(ex, path, call, value)) return handlerFailure(err);
    }
    std::vector<std::string> fields;
    // A call that is a statement of its block gives its result to no one.
    const bool discarded = item->Parent != nullptr && item->Parent->Node != nullptr &&
                           item->Parent->Node->KindId() == ast::NodeKind::StatementBlock;
    auto part = fieldPlace(path, value, *callee, fields, discarded);
    if (part.err) return handlerFailure(part.err);
    if (part.value != nullptr &&
        argumentNamesRoot(*part.value, {item->Results.begin() + offset, item->Results.end()})) {
      part.value = nullptr;
    }
    // The "@" part marks that the receiver's copy sets last while the frame
    // runs: their state before it is given back when it returns.
    std::vector<std::pair<std::string, bool>> marks;
    for (const std::string& p : part.value != nullptr ? part.value->parts : std::vector<std::string>{}) {
      if (!ast::IsInheritedFieldName(p)) continue;
      const bool* marked = path.sharedObjects.Find("." + p);
      marks.emplace_back("." + p, marked != nullptr && *marked);
    }
    const bool* receiverShared = path.sharedObjects.Find(callee->Receiver->Name);
    const bool keep = receiverShared != nullptr && *receiverShared;
    auto declared = ex.createDeclaration(path, callee->Receiver->Name, callee->Receiver->Type, value);
    if (declared.err) return handlerFailure(declared.err);
    if (part.value != nullptr) {
      // The receiver holds the part by value, and every write into it is
      // written into the part's place: it is no copy that could part from
      // the object (the part's "@" fields stay marked for any other name;
      // the fields on the way were unmarked and stay so). A mark its name
      // had belongs to another frame's variable of that name (every
      // receiver is "this"): it is kept off this receiver while the call
      // runs and given back when it returns.
      // A root of the same name keeps its mark: it may be the object's.
      bool rootOfThatName = false;
      for (const Path::PartReceiver* p = part.value.get(); p != nullptr; p = p->outer.get()) {
        rootOfThatName = rootOfThatName || p->root == callee->Receiver->Name;
      }
      path.sharedObjects.Set(callee->Receiver->Name, keep && rootOfThatName);
      for (const std::string& f : fields) path.sharedObjects.Set(f, false);
      auto bound = std::make_shared<Path::PartReceiver>(*part.value);
      bound->receiverMarked = keep;
      bound->marks = std::move(marks);
      path.partFrames.back() = std::move(bound);
    }
  }

  for (size_t k = 0; k < callee->Parameters.size(); k++) {
    const auto& parameter = callee->Parameters[k];
    auto declared = ex.createDeclaration(path, parameter->Name, parameter->Type, item->Results[k + offset]);
    if (declared.err) return handlerFailure(declared.err);
  }

  if (auto computed = computeCall(ex, path, item, callee)) return *computed;

  if (callee->IsNondeterministic()) path.isNondeterministic = true;

  const bool pending = calleeCoverageIsPending(ex, path, *callee);
  if (auto err = !pending && calleeIsHelper(ex, *callee)
                     ? ex.coverage.initHelperNodeCoverages(path.scope, callee->Body)
                     : ex.coverage.initNodeCoverages(path.scope, callee->Body, pending)) {
    return handlerFailure(err);
  }

  item->Results.clear();
  return handlerNext(nextFlowNode(item, callee->Body, callPhaseReturned));
}

HandlerResult returnFromCallee(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                               const std::shared_ptr<ast::Call>& call) {
  if (!call->TypeArguments.empty()) call->ScopeExit(path.scope);
  if (item->ReturnedObject != nullptr && !path.partFrames.empty() && path.partFrames.back() != nullptr) {
    // The part's writes made new versions of the object: the current one.
    const auto& part = *path.partFrames.back();
    // Where the part's root is itself the receiver of a method running on a
    // part, the object is the outermost binding's root: this is the whole
    // object in every frame.
    const Path::PartReceiver* outermost = part.WholeObject();
    ast::NodePtr whole;
    if (outermost != nullptr && outermost != &part) whole = path.scope.GetFromLevel(outermost->root, outermost->level);
    ast::NodePtr entry = path.scope.GetFromLevel(part.root, part.level);
    std::string name;
    if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(entry)) name = r->Reference;
    if (auto v = std::dynamic_pointer_cast<ast::Variable>(entry)) name = v->Name;
    if (std::dynamic_pointer_cast<ast::Variable>(whole) != nullptr ||
        std::dynamic_pointer_cast<ast::VariableReference>(whole) != nullptr) {
      item->ReturnedObject = std::dynamic_pointer_cast<ast::Expression>(ast::ShallowCopy(*whole));
    } else if (auto old = std::dynamic_pointer_cast<ast::Variable>(item->ReturnedObject);
               old != nullptr && !name.empty()) {
      auto v = std::dynamic_pointer_cast<ast::Variable>(ast::ShallowCopy(*old));
      v->Name = name;
      item->ReturnedObject = v;
    } else if (auto r = std::dynamic_pointer_cast<ast::VariableReference>(item->ReturnedObject);
               r != nullptr && !name.empty()) {
      auto v = std::dynamic_pointer_cast<ast::VariableReference>(ast::ShallowCopy(*r));
      v->Reference = name;
      item->ReturnedObject = v;
    }
  }
  if (item->ReturnedObject != nullptr) {
    // The object stands for the part where the call's type takes it (the
    // builder's own class); another type would need a conversion the model
    // does not make.
    auto object = item->ReturnedObject;
    item->ReturnedObject = nullptr;
    auto same = sameResolvedType(path, object, call);
    if (same.err) return handlerFailure(same.err);
    if (!same.value) {
      if (auto err = path.Return()) return handlerFailure(err);
      return ex.endPathAsUnsupported(path, unsupportedAccess(call));
    }
    item->Results.assign(1, object);
  }
  // Only the analysed function's own return values may remain at the end.
  path.parameters.ClearReturnArguments();
  if (auto err = path.Return()) return handlerFailure(err);
  for (auto& result : item->Results) {
    auto taken = takeOverReturnedArray(path, result);
    if (taken.err) return handlerFailure(taken.err);
    result = taken.value;
  }
  if (item->Parent != nullptr) {
    item->Parent->Results.insert(item->Parent->Results.end(), item->Results.begin(), item->Results.end());
  }
  return handlerNext(item->Parent);
}

}  // namespace

HandlerResult handleCall(quillmarkExecution& ex, Path& path, const PathItemPtr& item,
                         const std::shared_ptr<ast::Call>& call) {
  switch (item->Phase) {
    case callPhaseArrival: {
      auto lookup = lookupCallee(path, *call);
      if (lookup.err) return handlerFailure(lookup.err);
      auto literal = std::dynamic_pointer_cast<ast::Function>(call->Function);
      if (literal == nullptr || !literal->Name.empty()) path.Cover(call->Function, NodeCoverageTrue);
      path.Cover(call, NodeCoverageTrue);
      setNextPathItemPhase(*item, callPhaseReceiver);
      // Every call is a scheduling point: other paths may run before this
      // one enters the callee.
      path.entryPoint = item;
      return handlerRequeue();
    }
    case callPhaseReceiver: {
      auto lookup = lookupCallee(path, *call);
      if (lookup.err) return handlerFailure(lookup.err);
      if (lookup.receiver != nullptr) {
        auto checked = receiverCheckedAtCall(lookup.receiver, *call);
        return handlerNext(nextFlowNode(item, checked != nullptr ? checked->X : lookup.receiver, callPhaseArguments));
      }
      setNextPathItemPhase(*item, callPhaseArguments);
      return handlerNext(item);
    }
    case callPhaseArguments: {
      const auto count = static_cast<int64_t>(call->Arguments.size());
      if (count == 0) {
        setNextPathItemPhase(*item, callPhaseEnter);
        return handlerNext(item);
      }
      auto child = childFrame(item, call->Arguments[static_cast<size_t>(item->Index)]);
      setNextFlexiblePathItemPhase(*item, count, callPhaseEnter);
      return handlerNext(child);
    }
    case callPhaseEnter: {
      auto lookup = lookupCallee(path, *call);
      if (lookup.err) return handlerFailure(lookup.err);
      if (auto checked = lookup.receiver != nullptr ? receiverCheckedAtCall(lookup.receiver, *call) : nullptr) {
        if (item->Results.empty()) return handlerFailure(internalError(errors::ErrMissingExpression, call));
        if (auto err = checkEnsuredNotNil(ex, path, item, checked, item->Results[0])) return handlerFailure(err);
        // The check never runs as a frame of its own: its outcome on the
        // path that goes on is covered here, or the search would keep looking
        // for a path that reaches it.
        path.Cover(checked, NodeCoverageTrue);
      }
      return enterCallee(ex, path, item, call);
    }
    case callPhaseReturned:
      return returnFromCallee(ex, path, item, call);
    default:
      return unknownPhase(call);
  }
}

HandlerResult quillmarkExecution::endPathAsUnsupported(Path& path, const base::ErrorPtr& problem) {
  auto sat = isPathSAT(path);
  if (sat.err) return handlerFailure(sat.err);
  if (sat.value) sendProblem(problem);
  return handlerExit();
}

// --- Mocked calls ------------------------------------------------------------------

namespace {

// The result of a mocked call is a variable of the caller's scope level under
// a name of its own, so that the caller may keep it like any other value (an
// array declared with it refers to it by that name).
// Its type is the one a declaration of the type gives a variable.
base::Result<ast::VariablePtr> mockResultVariable(Path& path, const ast::TypePtr& typ) {
  auto resolved = ast::resolveAllReferences(path.scope, typ, false);
  if (resolved.err) return resolved.err;
  std::string name;
  for (size_t n = 0;; n++) {
    name = "_quillmarkT" + std::to_string(n);
    if (path.scope.Get(name) == nullptr) break;
  }
  auto bound = path.AddVariable(name, resolved.value);
  auto variable = std::make_shared<ast::Variable>();
  variable->Name = bound->Name;
  variable->Type = resolved.value;
  return variable;
}

}  // namespace

base::Result<ast::Expressions> recordMockCall(quillmarkExecution& ex, Path& path, const ast::FunctionPtr& method,
                                              const std::vector<ast::ExpressionPtr>& arguments,
                                              const Parameters::MockPtr& mock) {
  if (arguments.size() != method->Parameters.size()) {
    return base::ErrorPtr(internalError(errors::ErrCallHasIncorrectAmountOfParameters, method));
  }
  auto argumentVariables = std::make_shared<std::vector<ast::VariablePtr>>();
  for (size_t i = 0; i < arguments.size(); i++) {
    const auto& parameterType = method->Parameters[i]->Type;
    auto temporary = path.AddTemporaryWithTypeAndValue("", parameterType, arguments[i]);
    auto argumentType = arguments[i]->ExpressionType(path.scope);
    if (argumentType.err) return argumentType.err;
    auto interface = ast::IsInterface(path.scope, argumentType.value);
    if (interface.err) return interface.err;
    // An interface-typed argument is written into the test as an empty value
    // of its type; nothing ties it to what the code passed.
    if (!interface.value) ex.addConstraint(path, temporary.declaration);
    auto slot = std::make_shared<ast::Variable>();
    slot->Name = temporary.variable->Name;
    slot->Type = parameterType;
    argumentVariables->push_back(slot);
  }
  auto returnVariables = std::make_shared<std::vector<ast::VariablePtr>>();
  ast::Expressions results;
  for (const auto& result : method->Returns) {
    auto made = mockResultVariable(path, result->Type);
    if (made.err) return made.err;
    const auto& variable = made.value;
    returnVariables->push_back(variable);
    results.push_back(variable);
    auto interface = ast::IsInterface(path.scope, result->Type);
    if (interface.err) return interface.err;
    // Each call returns a fresh mock of its own, or null where a path needs
    // it: the result is a free value of its type either way.
    if (interface.value) {
      if (auto err = path.parameters.AddMockForArgument(path.scope, variable)) return err;
    }
    auto declaration = std::make_shared<ast::StatementDeclaration>();
    declaration->Name.push_back(variable->Name);
    declaration->Type.push_back(variable->Type);
    ex.addConstraint(path, declaration);
  }
  auto entry = std::make_shared<ast::MockEntry>();
  entry->MethodName = method->Name;
  for (size_t i = 0; i < method->Parameters.size(); i++) entry->Arguments.push_back(nullptr);
  for (size_t i = 0; i < method->Returns.size(); i++) entry->ReturnArguments.push_back(nullptr);
  mock->Calls.push_back(entry);
  path.parameters.mockVariablesArguments[entry] = argumentVariables;
  path.parameters.mockVariablesReturnArguments[entry] = returnVariables;
  return results;
}

namespace {

base::Result<std::vector<ast::VariablePtr>> mockVariables(
    const std::map<Parameters::MockEntryPtr, Parameters::VariableList>& variables, const ast::Mock& mock) {
  std::vector<ast::VariablePtr> out;
  for (const auto& entry : mock.Calls) {
    auto it = variables.find(entry);
    if (it == variables.end() || it->second == nullptr) {
      return base::ErrorPtr(internalError(errors::ErrMissingValue, entry));
    }
    out.insert(out.end(), it->second->begin(), it->second->end());
  }
  return out;
}

}  // namespace

base::Result<std::vector<ast::VariablePtr>> getMockArgumentVariables(Path& path, const ast::Mock& mock) {
  return mockVariables(path.parameters.mockVariablesArguments, mock);
}

base::Result<std::vector<ast::VariablePtr>> getMockReturnArgumentVariables(Path& path, const ast::Mock& mock) {
  return mockVariables(path.parameters.mockVariablesReturnArguments, mock);
}

}  // namespace quillmark::symbolicexecution
