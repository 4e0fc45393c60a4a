// The state a class's static initialisation leaves behind, explored once and
// reused by every function that depends on it.
//
// Static initialisation runs before any input of a test exists, so for most
// classes it is one fixed computation: tables filled by loops, constants
// computed from others. Run as the prefix of every function's exploration it
// costs each function the same solver questions again, loop iteration by
// loop iteration. Instead it is explored once on its own; when that ends on
// a single path whose assigned globals have exactly one possible value each,
// the prefix becomes plain assignments of those values. Anything else (a
// fork, an exception, a global read before it was written, an object value,
// a shared array, a time-out) keeps the initialisation as it is, run on
// every function's paths.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "log/log.h"
#include "model/ast/builders.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/errors.h"
#include "symbolicexecution/execution.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/smtlib_decode.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {

using Statements = std::vector<ast::StatementPtr>;

// Entries kept before the cache starts again: a long language-server session
// translates the same classes again and again.
constexpr size_t cacheEntriesMaximum = 256;

// One class's snapshot: computed by the first function that needs it, while
// the others wait for it.
struct Snapshot {
  std::mutex lock;
  bool computed = false;
  // Set when the snapshot stands for the initialisation.
  bool usable = false;
  // Set when the initialisation alone took the whole time-out: run again on
  // every function's paths it would take each of them as long.
  bool timedOut = false;
  Statements statements;
};

struct SnapshotCache {
  std::mutex lock;
  // Keyed by the declarations the initialisation runs (kept alive here);
  // looked up, never iterated.
  std::map<std::vector<ast::NodePtr>, std::shared_ptr<Snapshot>> entries;
};

SnapshotCache& snapshotCache() {
  static SnapshotCache cache;
  return cache;
}

// What the capturing callback found at the end of the initialisation.
struct Capture {
  // The declarations of the analysis: they tell globals from the names the
  // path binds.
  ast::Scope* declarations = nullptr;
  int paths = 0;
  Statements assignments;
  std::string refusal;  // why no snapshot is taken; empty when it is
  bool timedOut = false;
};

const base::ErrorPtr& errCaptured() {
  static const base::ErrorPtr err = base::NewError("static initialisation captured");
  return err;
}

std::shared_ptr<ast::Function> initializerFunction(const std::string& name, ast::StatementBlockPtr body) {
  auto f = std::make_shared<ast::Function>();
  f->Modifier = ast::Modifier(ast::ModifierInitializer | ast::ModifierStatic);
  f->Name = name;
  f->Body = std::move(body);
  return f;
}

// The declarations behind the initialisation's statements: the initializer
// blocks its calls name and the computed defaults of the fields it assigns.
std::vector<ast::NodePtr> keyOf(ast::Scope& scope, const Statements& initializers) {
  std::vector<ast::NodePtr> key;
  for (const auto& s : initializers) {
    auto call = std::dynamic_pointer_cast<ast::Call>(s);
    if (call == nullptr) {
      key.push_back(s);
      continue;
    }
    if (auto id = std::dynamic_pointer_cast<ast::Identifier>(call->Function)) {
      auto lookup = scope.GetFunctionByName(nullptr, id->Name);
      key.push_back(lookup.err == nullptr && lookup.function != nullptr ? ast::NodePtr(lookup.function) : s);
      continue;
    }
    auto wrapper = std::dynamic_pointer_cast<ast::Function>(call->Function);
    if (wrapper != nullptr && wrapper->Body != nullptr && wrapper->Body->List.size() == 1) {
      if (auto assign = std::dynamic_pointer_cast<ast::ExpressionBinary>(wrapper->Body->List[0]);
          assign != nullptr && assign->Y != nullptr) {
        key.push_back(assign->Y);
        continue;
      }
    }
    key.push_back(s);
  }
  return key;
}

// How a value of type t is written back by a decoded literal: exactly for a
// primitive or a string, or an array of those; as a new object for a
// pointer to a class, when its fields turn out to hold primitives and nulls
// only; as its variant for a pointer to an enumeration value. A Java string
// or box made by the initialisation is a new object on every run of it too,
// so writing it back new changes no identity.
enum class SnapshotKind { None, Plain, Object, EnumConstant };

SnapshotKind snapshotType(ast::Scope& scope, const ast::TypePtr& t) {
  auto resolved = ast::ResolveReferencesAndAliases(scope, t);
  if (resolved.err || resolved.value == nullptr) return SnapshotKind::None;
  if (resolved.value->KindId() == ast::NodeKind::TypePrimitive) return SnapshotKind::Plain;
  if (auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(resolved.value)) {
    // An enumeration constant is its variant: the model compares enumeration
    // values by what they hold, never by address.
    if (auto target = ast::ResolveReferencesAndAliases(scope, pointer->Type);
        target.err == nullptr && target.value != nullptr && target.value->KindId() == ast::NodeKind::TypeEnum) {
      return SnapshotKind::EnumConstant;
    }
    auto target = ast::ResolveStruct(scope, pointer->Type);
    if (target.err || target.value == nullptr || target.value->IsInterface()) return SnapshotKind::None;
    return SnapshotKind::Object;
  }
  auto array = std::dynamic_pointer_cast<ast::TypeArray>(resolved.value);
  if (array == nullptr) return SnapshotKind::None;
  auto element = ast::ResolveReferencesAndAliases(scope, array->Type);
  return element.err == nullptr && element.value != nullptr && element.value->KindId() == ast::NodeKind::TypePrimitive
             ? SnapshotKind::Plain
             : SnapshotKind::None;
}

// The address of a pointer the solver gave (none for a null pointer): two
// globals at one address hold one object, which written back as two new
// objects would part.
std::optional<std::string> addressOf(const parser::ItemPtr& raw) {
  if (raw == nullptr || !raw->IsList()) return std::nullopt;
  const auto& v = raw->Items();
  if (v.size() != 4 || v[1] == nullptr || v[2] == nullptr) return std::nullopt;
  if (v[1]->IsText() && v[1]->Text() == "true") return std::nullopt;
  return v[2]->String();
}

// The addresses of the objects a decoded object holds (its fields' objects,
// theirs, and so on), without its own.
void nestedAddresses(const parser::ItemPtr& raw, bool top, std::vector<std::string>& out) {
  if (raw == nullptr || !raw->IsList()) return;
  const auto& v = raw->Items();
  if (!top && v.size() == 4 && v[0] != nullptr && v[0]->IsText() && v[0]->Text() == "mkPointer") {
    if (auto address = addressOf(raw)) out.push_back(*address);
  }
  for (const auto& item : v) nestedAddresses(item, false, out);
}

// Whether a field holds a part of the object (the fields a parent class
// adds, "@<class>"), rather than a field of its own ("@@value" of an
// enumeration's class is one).
bool isPartField(const std::string& field) { return field.starts_with("@") && !field.starts_with("@@"); }

// The classes whose objects only their value tells apart where the program
// can see it: a new one made from the same value is what the initialisation
// made, which made a new one on every run of it too.
bool isTextOrBox(const ast::TypePtr& t) {
  auto reference = std::dynamic_pointer_cast<ast::TypeReference>(t);
  if (reference == nullptr) return false;
  static const std::set<std::string, std::less<>> classes = {
      "java/lang/String",  "java/lang/Boolean", "java/lang/Byte",  "java/lang/Character", "java/lang/Short",
      "java/lang/Integer", "java/lang/Long",    "java/lang/Float", "java/lang/Double"};
  return classes.contains(reference->Name);
}

// What the uniqueness check asks of an object written back as literal:
// every field has the decoded value. A field may hold a primitive, null, an
// enumeration value, a part of the object (an enumeration constant's part
// holds its name and ordinal) or a text or box; empty when it holds any
// other object or an array, which another global may hold as well.
std::optional<ast::ExpressionPtr> objectFieldsEqual(const ast::ExpressionPtr& current,
                                                    const ast::ExpressionPtr& value) {
  if (value != nullptr && value->KindId() == ast::NodeKind::Nil) return ast::ExpressionPtr(ast::NewIsNil(current));
  auto unary = std::dynamic_pointer_cast<ast::ExpressionUnary>(value);
  if (unary == nullptr || unary->Operator != ast::ExpressionUnaryOperatorKind::Reference) return std::nullopt;
  auto composite = std::dynamic_pointer_cast<ast::LiteralComposite>(unary->X);
  if (composite == nullptr) return std::nullopt;
  ast::ExpressionPtr all = ast::NewNot(ast::NewIsNil(current));
  for (const auto& v : composite->Values) {
    auto field = std::dynamic_pointer_cast<ast::ExpressionFieldValue>(v);
    if (field == nullptr || field->Value == nullptr) return std::nullopt;
    auto select = std::make_shared<ast::ExpressionSelect>();
    select->Element = current;
    select->Selector = field->Field;
    ast::ExpressionPtr equal;
    if (field->Value->KindId() == ast::NodeKind::Nil) {
      equal = ast::NewIsNil(select);
    } else if (field->Value->KindId() == ast::NodeKind::Literal) {
      equal = ast::NewEqual(select, field->Value);
    } else if (auto held = std::dynamic_pointer_cast<ast::LiteralComposite>(field->Value);
               held != nullptr && held->Type != nullptr && held->Type->KindId() == ast::NodeKind::TypeEnum) {
      equal = ast::NewEqual(select, field->Value);
    } else {
      auto object = std::dynamic_pointer_cast<ast::ExpressionUnary>(field->Value);
      auto inner = object == nullptr ? nullptr : std::dynamic_pointer_cast<ast::LiteralComposite>(object->X);
      if (inner == nullptr || (!isPartField(field->Field) && !isTextOrBox(inner->Type))) return std::nullopt;
      // The part of a parent class without fields (Object's) holds nothing.
      if (isPartField(field->Field) && inner->Values.empty()) continue;
      auto fields = objectFieldsEqual(select, field->Value);
      if (!fields) return std::nullopt;
      equal = *fields;
    }
    all = ast::NewBinary(ast::ExpressionBinaryOperatorKind::And, all, equal);
  }
  return all;
}

// The callback at the end of the initialisation: asks the solver for the
// value of every global the path assigned, checks that no other value is
// possible, and ends the path.
base::ErrorPtr capture(quillmarkExecution& ex, Path& path, Capture& out) {
  out.paths++;
  if (out.paths > 1) {
    out.refusal = "it forks";
    return errCaptured();
  }
  if (path.isNondeterministic) out.refusal = "it is not deterministic";
  if (!path.problems.empty()) out.refusal = "it reports a problem";
  // A global the initialisation reads before it assigns it is an input its
  // outcome may depend on. A final field is bound at its assignment (Java
  // lets no initializer read it before), which registers as such a read.
  // A final field whose default is a literal is that constant, not an input.
  for (const auto& [name, type] : path.parameters.Globals) {
    auto formula = path.FormulaVariableName(name);
    auto declared = std::dynamic_pointer_cast<ast::Variable>(out.declarations->Get(name));
    if (declared != nullptr && declared->IsFinal() && declared->DefaultValue != nullptr &&
        (declared->DefaultValue->KindId() == ast::NodeKind::Literal ||
         declared->DefaultValue->KindId() == ast::NodeKind::Nil)) {
      continue;
    }
    // Its first version stands for the value before any assignment; a field
    // bound to an object the path made (an enumeration constant) names that
    // object's version, not its own, so its own count tells.
    const uint64_t* versions = path.ssaCount.Find(name);
    if (formula.err != nullptr || versions == nullptr || *versions < 2 || declared == nullptr || !declared->IsFinal()) {
      out.refusal = "it reads the global " + name + " before it assigns it";
    }
  }
  // An array copied out of a place that holds it: written back as values,
  // the two would part. Only arrays can be written back as values (an
  // object's fields must hold primitives and nulls), so without a global
  // array the copies were nulls or left with the initialisation.
  bool assignsArray = false;
  path.ssaCount.ForEach([&](const std::string& name, const uint64_t&) {
    auto variable = std::dynamic_pointer_cast<ast::Variable>(out.declarations->Get(name));
    if (variable == nullptr || !variable->IsStatic()) return;
    auto resolved = ast::ResolveReferencesAndAliases(path.scope, variable->Type);
    if (resolved.err != nullptr || std::dynamic_pointer_cast<ast::TypeArray>(resolved.value) != nullptr) {
      assignsArray = true;
    }
  });
  // A global that holds a field's array (Path::arrayPlaces) counts as a
  // copy here: the snapshot keeps no places, so later writes would part them.
  if ((path.sharedArrayCopied || !path.arrayPlaces.empty()) && assignsArray) out.refusal = "it shares an array";
  path.sharedObjects.ForEach([&out](const std::string&, const bool& shared) {
    if (shared) out.refusal = "it shares an object";
  });
  if (!out.refusal.empty()) return errCaptured();

  struct Assigned {
    std::string name;
    std::string formulaName;
    ast::TypePtr type;
    ast::ExpressionPtr current;
  };
  std::vector<Assigned> assigned;
  std::string refusal;
  path.ssaCount.ForEach([&](const std::string& name, const uint64_t&) {
    if (!refusal.empty()) return;
    auto variable = std::dynamic_pointer_cast<ast::Variable>(out.declarations->Get(name));
    if (variable == nullptr || !variable->IsStatic()) return;
    if (snapshotType(path.scope, variable->Type) == SnapshotKind::None) {
      refusal = "it assigns a global of a type a literal does not stand for";
      return;
    }
    auto v = path.Get(name);
    auto formula = path.FormulaVariableName(name);
    if (v.err != nullptr) formula.err = v.err;
    if (formula.err) {
      refusal = formula.err->Message();
      return;
    }
    assigned.push_back(Assigned{name, formula.value, variable->Type, v.value});
  });
  if (!refusal.empty()) {
    out.refusal = refusal;
    return errCaptured();
  }

  // The values, asked as the arguments of a query of their own. The path's
  // goals (the first versions of the globals prefer null and empty arrays)
  // are left out: a snapshot takes only values that no other model could
  // change, which the check below makes sure of, and the solver spent the
  // whole time-out minimising a handful of such versions at once.
  const size_t arguments = path.parameters.Arguments.size();
  for (const auto& a : assigned) {
    auto v = std::make_shared<ast::Variable>();
    v->Name = a.formulaName;
    v->Type = a.type;
    path.parameters.AddArgument(v);
  }
  const auto goals = path.optimizations;
  path.optimizations = {};
  auto query = SMTLibv2(path);
  path.optimizations = goals;
  path.parameters.Arguments.resize(arguments);
  if (query.err) return query.err;
  auto answer = ex.solveSMTLibv2(path, query.value);
  if (answer.err) return answer.err;
  if (!answer.value.sat) {
    out.refusal = "its path is infeasible";
    return errCaptured();
  }

  ast::ExpressionPtr same;
  // The global that holds each object written back, by the object's address;
  // the objects those objects hold.
  std::map<std::string, std::string> holders;
  std::set<std::string> held;
  for (const auto& a : assigned) {
    auto raw = answer.value.values.find(a.formulaName);
    if (raw == answer.value.values.end()) return errors::NewInternalError(errors::ErrMissingValue);
    if (snapshotType(path.scope, a.type) == SnapshotKind::Object) {
      // A global that holds the object an earlier one holds (Java's
      // Locale.PRC is Locale.CHINA) is written back as that global, so the
      // two stay one object.
      auto address = addressOf(raw->second);
      if (address) {
        if (auto it = holders.find(*address); it != holders.end()) {
          out.assignments.push_back(ast::NewAssignment(ast::NewIdentifier(a.name), ast::NewIdentifier(it->second)));
          continue;
        }
        if (held.contains(*address)) {
          out.refusal = "two globals hold one object";
          return errCaptured();
        }
        holders[*address] = a.name;
      }
      std::vector<std::string> inner;
      nestedAddresses(raw->second, true, inner);
      for (const auto& i : inner) {
        if (holders.contains(i) || !held.insert(i).second) {
          out.refusal = "two globals hold one object";
          return errCaptured();
        }
      }
    }
    auto value = parseSMTLibv2Constant(path, a.formulaName, a.type, raw->second, answer.value.mappings, false);
    if (value.err) return value.err;
    out.assignments.push_back(ast::NewAssignment(ast::NewIdentifier(a.name), value.value));
    if (snapshotType(path.scope, a.type) == SnapshotKind::Object) {
      auto equal = objectFieldsEqual(a.current, value.value);
      if (!equal) {
        out.refusal = "it assigns an object that holds other objects or arrays";
        return errCaptured();
      }
      same = same == nullptr ? *equal : ast::NewBinary(ast::ExpressionBinaryOperatorKind::And, same, *equal);
      continue;
    }
    if (snapshotType(path.scope, a.type) == SnapshotKind::EnumConstant) {
      // A constant written back as "&variant": the same variant, never null.
      auto unary = std::dynamic_pointer_cast<ast::ExpressionUnary>(value.value);
      if (unary == nullptr || unary->Operator != ast::ExpressionUnaryOperatorKind::Reference) {
        out.refusal = "it assigns an enumeration value that is null";
        return errCaptured();
      }
      ast::ExpressionPtr equal = ast::NewBinary(
          ast::ExpressionBinaryOperatorKind::And, ast::NewNot(ast::NewIsNil(a.current)),
          ast::NewEqual(ast::NewUnary(ast::ExpressionUnaryOperatorKind::Dereference, a.current), unary->X));
      same = same == nullptr ? equal : ast::NewBinary(ast::ExpressionBinaryOperatorKind::And, same, equal);
      continue;
    }
    // Arrays are compared by the checks above: they hold what a single path
    // without inputs computed.
    if (std::dynamic_pointer_cast<ast::LiteralComposite>(value.value) != nullptr) continue;
    auto equal = ast::NewEqual(a.current, value.value);
    same = same == nullptr ? ast::ExpressionPtr(equal)
                           : ast::NewBinary(ast::ExpressionBinaryOperatorKind::And, same, equal);
  }

  // No other value is possible: the values are what the class holds.
  if (same != nullptr) {
    path.AddConstraint(ast::NewNot(same));
    auto other = ex.isPathSAT(path);
    path.PopConstraint();
    if (other.err) return other.err;
    if (other.value) {
      out.refusal = "its values are not fixed";
      return errCaptured();
    }
  }
  return errCaptured();
}

// Explores the initialisation alone; fills capture or says why it could not.
void explore(quillmarkExecution& ex, ast::Scope& scope, const Statements& initializers, Capture& out) {
  auto sub = newQuillmarkExecution(nullptr);
  sub->Configuration = ex.Configuration;
  sub->Solver = ex.Solver;
  sub->languageAdapter = ex.languageAdapter;
  sub->nilSlicesAreEmpty = ex.nilSlicesAreEmpty;
  sub->unknownStaticFields = ex.unknownStaticFields;
  sub->loopDepthLimit = InitializationMaxLoopDepth;
  // Wrapped arithmetic is what the class holds; only exceptions end it.
  sub->overflowOpensNoPath = true;
  // The one path that ends it is checked by the query for its values.
  sub->forcedSidesUnchecked = true;
  // Nothing of this exploration is a test: a path that would send one ends
  // the exploration without a snapshot.
  sub->ResultChannel.Close();

  auto body = std::make_shared<ast::StatementBlock>();
  for (const auto& s : initializers) body->List.push_back(s);
  auto callback = std::make_shared<ast::Callback>();
  callback->Function = [&out](quillmarkExecution& e, Path& p) { return capture(e, p, out); };
  body->List.push_back(callback);
  auto function = initializerFunction("@@staticInitialization", body);
  if (ex.symbol != nullptr) {
    auto symbol = std::make_shared<model::Symbol>(*ex.symbol);
    symbol->Function = function;
    sub->symbol = symbol;
  }

  try {
    auto path = NewPath(scope.Clone());
    if (auto err = path->Call(function)) {
      out.refusal = err->Message();
      return;
    }
    if (auto err = sub->coverage.initNodeCoverages(path->scope, body, true)) {
      out.refusal = err->Message();
      return;
    }
    path->entryPoint = childFrame(nullptr, body);
    sub->addPath(std::move(path));
    sub->startTime = std::chrono::steady_clock::now();
    sub->deadline = sub->startTime + ex.ExecutionTimeout();
    while (auto p = sub->nextPath()) {
      if (std::chrono::steady_clock::now() >= sub->deadline) {
        out.refusal = "it ran out of time";
        out.timedOut = true;
        break;
      }
      auto err = sub->handlePath(std::move(p));
      if (err == errCaptured()) {
        if (!out.refusal.empty()) break;
        continue;
      }
      if (err != nullptr) {
        out.refusal = err->Message();
        out.timedOut = errors::ContainsError(err, errors::ErrTestGenerationTimedOut);
        break;
      }
    }
  } catch (const std::exception& e) {
    out.refusal = e.what();
  }
  if (out.refusal.empty() && out.paths != 1) out.refusal = "no path ends it";
  ex.metrics->SolverCalls += sub->metrics->SolverCalls;
  ex.metrics->SolverTime += sub->metrics->SolverTime;
}

}  // namespace

Statements quillmarkExecution::staticInitialization(ast::Scope& scope, const Statements& initializers) {
  // Without a solver there is nothing to ask: the initializers run as they are.
  if (initializers.empty() || Solver == nullptr) return initializers;
  auto key = keyOf(scope, initializers);
  std::shared_ptr<Snapshot> snapshot;
  {
    auto& cache = snapshotCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto& entry = cache.entries[key];
    if (entry == nullptr) {
      if (cache.entries.size() > cacheEntriesMaximum) {
        cache.entries.clear();
        auto& fresh = cache.entries[key];
        fresh = std::make_shared<Snapshot>();
        snapshot = fresh;
      } else {
        entry = std::make_shared<Snapshot>();
        snapshot = entry;
      }
    } else {
      snapshot = entry;
    }
  }

  std::lock_guard<std::mutex> guard(snapshot->lock);
  if (!snapshot->computed) {
    snapshot->computed = true;
    Capture captured;
    captured.declarations = &scope;
    explore(*this, scope, initializers, captured);
    if (captured.refusal.empty()) {
      auto body = std::make_shared<ast::StatementBlock>();
      for (const auto& a : captured.assignments) body->List.push_back(a);
      auto call = std::make_shared<ast::Call>();
      call->Function = initializerFunction("@@staticInitializerSnapshot", body);
      snapshot->statements.push_back(call);
      snapshot->usable = true;
    } else if (captured.timedOut) {
      snapshot->timedOut = true;
      log::Debugf("The static initialisation takes longer than the time-out");
    } else {
      log::Debugf("The static initialisation is run for every function: %s", captured.refusal);
    }
  }
  if (snapshot->timedOut) staticInitializationTimedOut = true;
  return snapshot->usable ? snapshot->statements : initializers;
}

}  // namespace quillmark::symbolicexecution
