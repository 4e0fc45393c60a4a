// Query assembly: the constraint pass, the frame, the satisfiability query and
// the full query with goals and the value request.
#include <algorithm>
#include <any>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "model/ast/engine_kinds.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "symbolicexecution/path.h"
#include "symbolicexecution/smtlib.h"

namespace quillmark::symbolicexecution {

namespace errors = model::errors;
using base::ErrorPtr;

void ForEachNodeText(const ast::NodePtr& n,
                     const std::function<void(std::string_view field, const std::string& text)>& visit) {
  std::set<const ast::Node*> seen;
  std::vector<ast::NodePtr> pending{n};
  while (!pending.empty()) {
    ast::NodePtr node = std::move(pending.back());
    pending.pop_back();
    if (node == nullptr || dynamic_cast<const ast::Type*>(node.get()) != nullptr) continue;
    if (!seen.insert(node.get()).second) continue;
    for (const ast::Field& f : ast::FieldsOf(*node)) {
      switch (f.type) {
        case ast::FieldType::Text:
          visit(f.name, f.As<std::string>());
          break;
        case ast::FieldType::TextList:
          for (const std::string& t : f.As<ast::List<std::string>>()) visit(f.name, t);
          break;
        case ast::FieldType::Child:
          pending.push_back(f.child->get(f.ptr));
          break;
        case ast::FieldType::ChildList:
          for (size_t i = 0, size = f.list->size(f.ptr); i < size; i++) pending.push_back(f.list->get(f.ptr, i));
          break;
        default:
          break;
      }
    }
  }
}

namespace {

// The variables a constraint names (variables, identifiers, references and
// declared names; types left out), into out.
void namesIn(const ast::NodePtr& constraint, std::vector<std::string>& out) {
  ForEachNodeText(constraint, [&](std::string_view field, const std::string& text) {
    if (field == "Name" || field == "Reference") out.push_back(text);
  });
}

// The constraints a satisfiability check needs: all of them, or, when the
// path's constraints as they stood at its last satisfiable check are still
// its first ones, those added since and every earlier one linked to them
// through shared variables (transitively). The rest share no variable with
// what is asked and were satisfiable together, so a model of the check and
// one of the rest make a model of all: the answer is the same. The checks of
// a long path otherwise carried every object and text its static
// initializers made, each check costing the solver seconds.
std::vector<ast::NodePtr> constraintsToCheck(const Path& path) {
  std::vector<ast::NodePtr> newer;
  if (path.satisfiableConstraints.empty() || !path.constraints.NewerThan(path.satisfiableConstraints, newer)) {
    return path.constraints.Items();
  }
  auto all = path.constraints.Items();
  const size_t older = all.size() - newer.size();
  std::vector<std::vector<std::string>> names(all.size());
  std::map<std::string, std::vector<size_t>> users;
  for (size_t i = 0; i < all.size(); i++) {
    if (all[i] == nullptr) continue;
    namesIn(all[i], names[i]);
    for (const auto& name : names[i]) users[name].push_back(i);
  }
  std::vector<bool> kept(all.size(), false);
  std::vector<size_t> pending;
  for (size_t i = older; i < all.size(); i++) {
    kept[i] = true;
    pending.push_back(i);
  }
  std::set<std::string> followed;
  while (!pending.empty()) {
    const size_t i = pending.back();
    pending.pop_back();
    for (const auto& name : names[i]) {
      if (!followed.insert(name).second) continue;
      for (size_t j : users[name]) {
        if (kept[j]) continue;
        kept[j] = true;
        pending.push_back(j);
      }
    }
  }
  std::vector<ast::NodePtr> out;
  for (size_t i = 0; i < all.size(); i++) {
    if (all[i] == nullptr) continue;
    // Type registrations carry no condition and are always written.
    const auto kind = all[i]->KindId();
    if (kept[i] || kind == ast::NodeKind::TypeEnum || kind == ast::NodeKind::TypeStruct ||
        kind == ast::NodeKind::TypeGenericInstance) {
      out.push_back(all[i]);
    }
  }
  return out;
}

ErrorPtr encodeConstraints(Path& path, const std::vector<ast::NodePtr>& constraints, std::string& out, size_t split = 0,
                           std::string* before = nullptr);

}  // namespace

ErrorPtr smtLibv2Constraints(Path& path, std::string& out) {
  return encodeConstraints(path, path.constraints.Items(), out);
}

namespace {

// Encodes the constraints in order; with before, the first split of them go
// there and the rest into out (one pass, so the encoder's state is shared).
ErrorPtr encodeConstraints(Path& path, const std::vector<ast::NodePtr>& constraints, std::string& rest, size_t split,
                           std::string* before) {
  path.stash["ensuredDistinctKeysForMaps"] = std::make_shared<std::set<std::string>>();
  path.stash.erase("integerBitVectors");
  path.asMadeConstraintTypes.clear();
  for (size_t i = 0; i < constraints.size(); i++) {
    const auto& node = constraints[i];
    std::string& out = before != nullptr && i < split ? *before : rest;
    if (node == nullptr) continue;
    switch (node->KindId()) {
      case ast::NodeKind::TypeEnum:
      case ast::NodeKind::TypeStruct:
      case ast::NodeKind::TypeGenericInstance:
        continue;
      case ast::NodeKind::SMTComment:
        out += smt::Comment(dynamic_cast<const ast::SMTComment&>(*node).Comment);
        continue;
      default:
        break;
    }
    auto c = smtLibv2Constraint(path, node);
    if (c.err) return c.err;
    out += c.main;
    out += c.additional;
  }
  return nullptr;
}

}  // namespace

namespace {

// The functions of the list that t calls.
void collectCalls(const smt::TermPtr& t, const std::map<std::string, size_t>& index, std::set<size_t>& calls) {
  if (t->IsAtom()) {
    if (auto it = index.find(t->Value()); it != index.end()) calls.insert(it->second);
    return;
  }
  for (const auto& c : t->Children()) collectCalls(c, index, calls);
}

// Whether t checks an array's size (the function is an array's or holds one).
// A function of the family of computed values exists only for a type whose
// constraints check one, and counts as such a check.
bool checksArraySize(const smt::TermPtr& t) {
  if (t->IsAtom()) {
    std::string_view v = t->Value();
    if (!v.empty() && v.front() == '|') v.remove_prefix(1);
    return v.rfind("is-valid-array-", 0) == 0 || v.rfind("made-value-constraints-", 0) == 0;
  }
  for (const auto& c : t->Children()) {
    if (checksArraySize(c)) return true;
  }
  return false;
}

// The type-constraining functions as definitions. The solver unfolds
// recursive functions lazily during the search, so their applications are
// not simplified before it: applied to a large value (a table of 256
// elements, an object holding tables of 64) a recursive function alone made
// a query take minutes, where the plain definition takes a fraction of a
// second. So a function that calls no other (an array's or a primitive's)
// is a plain definition, and so is one outside every call cycle whose calls
// reach an array's function. The rest stay one recursive group: made plain,
// they changed the models the solver gives enough to send explorations of
// objects without arrays past their time-out.
std::string typeConstrainingDefinitions(const smt::Terms& signatures, const smt::Terms& bodies) {
  const size_t n = signatures.size();
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < n; i++) index.emplace(signatures[i]->Children()[0]->Value(), i);
  std::vector<std::set<size_t>> calls(n);
  for (size_t i = 0; i < n; i++) collectCalls(bodies[i], index, calls[i]);
  // What each function reaches through its calls, itself included only
  // when it lies on a cycle.
  std::vector<std::set<size_t>> reach(n);
  for (size_t i = 0; i < n; i++) {
    std::vector<size_t> work(calls[i].begin(), calls[i].end());
    while (!work.empty()) {
      const size_t f = work.back();
      work.pop_back();
      if (!reach[i].insert(f).second) continue;
      work.insert(work.end(), calls[f].begin(), calls[f].end());
    }
  }
  std::vector<bool> arrays(n), plain(n);
  for (size_t i = 0; i < n; i++)
    arrays[i] = checksArraySize(signatures[i]->Children()[0]) || checksArraySize(bodies[i]);
  for (size_t i = 0; i < n; i++) {
    if (calls[i].empty() || reach[i].count(i) != 0) continue;
    plain[i] = arrays[i] || std::any_of(reach[i].begin(), reach[i].end(), [&](size_t f) { return arrays[f]; });
  }
  // A plain function that a group member calls and that itself reaches the
  // group would have to come both before and after the group: it joins it.
  auto reachesGroup = [&](size_t i) {
    return std::any_of(reach[i].begin(), reach[i].end(), [&](size_t f) { return !calls[f].empty() && !plain[f]; });
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < n; i++) {
      if (calls[i].empty() || plain[i]) continue;
      for (size_t f : calls[i]) {
        if (plain[f] && reachesGroup(f)) {
          plain[f] = false;
          changed = true;
        }
      }
    }
  }

  // Plain functions in an order where each follows those it calls.
  std::vector<size_t> ordered;
  std::vector<bool> placed(n);
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t i = 0; i < n; i++) {
      if (placed[i] || !plain[i]) continue;
      if (std::all_of(calls[i].begin(), calls[i].end(), [&](size_t f) { return placed[f] || !plain[f]; })) {
        ordered.push_back(i);
        placed[i] = true;
        progress = true;
      }
    }
  }
  auto define = [&](size_t i) {
    const auto& signature = signatures[i]->Children();
    return smt::DefineFunction(signature[0], signature[1], signature[2], bodies[i]);
  };
  std::string out;
  for (size_t i = 0; i < n; i++) {
    if (calls[i].empty()) out += define(i);
  }
  for (size_t i : ordered) {
    if (!reachesGroup(i)) out += define(i);
  }
  smt::Terms groupSignatures;
  smt::Terms groupBodies;
  for (size_t i = 0; i < n; i++) {
    if (calls[i].empty() || plain[i]) continue;
    groupSignatures.push_back(signatures[i]);
    groupBodies.push_back(bodies[i]);
  }
  out += smt::DefineFunctionsRecursive(smt::List(groupSignatures), smt::List(groupBodies));
  for (size_t i : ordered) {
    if (reachesGroup(i)) out += define(i);
  }
  return out;
}

}  // namespace

base::Result<std::string> smtLibv2Finish(Path& path, const std::string& formula, bool produceModels) {
  auto addressSort = smtLibv2Type(path, memoryAddressType());
  if (addressSort.err) return addressSort.err;

  std::vector<std::string> enumDeclarations;
  smt::Terms constructors{smt::List(smtLibv2InvalidAny)};
  // Making the sorts of a type can register further types: walk the list
  // again from where the last walk ended until nothing is added.
  for (size_t done = 0;;) {
    auto types = path.typesSorted.Items();
    if (done == types.size()) break;
    for (; done < types.size(); done++) {
      auto c = smtLibv2TypeConstructors(path, types[done], enumDeclarations);
      if (c.err) return c.err;
      if (c.value != nullptr) constructors.push_back(c.value);
    }
  }

  std::string out;
  for (const auto& d : enumDeclarations) {
    out += d;
    out += "\n";
  }
  out += smt::SetOption(smt::Atom(":produce-models"), produceModels ? smt::True : smt::False);
  smtLibv2QuillmarkStdlib(path, out);
  out += smt::DeclareDatatypes(
      smt::List(smt::List(smtLibv2TypeNamePointer, smt::Atom("0")), smt::List(smtLibv2TypeNameAny, smt::Atom("0"))),
      smt::List(smt::List(smt::List(smtLibv2ConstructorPointer, smt::List(smtLibv2FieldPointerIsNil, smt::TypeBool),
                                    smt::List(smtLibv2MemoryAddressIdentifier, addressSort.value),
                                    smt::List(smtLibv2FieldPointerContents, smtLibv2TypeNameAny))),
                smt::List(constructors)));
  out += smt::DefineConstant(smtLibv2NilPointer, smtLibv2TypeNamePointer, smtLibv2NilPointerValue);
  out += "\n";
  if (auto err = smtLibv2QuillmarkStdlibTypeArray(path, out)) return err;
  if (auto err = smtLibv2QuillmarkStdlibTypeMap(path, out)) return err;
  smtLibv2QuillmarkStdlibExpressionReplace(path, out);
  smtLibv2QuillmarkStdlibTextCase(path, out);

  // A function's field calls may register the field types (primitives and
  // fixed arrays, which have no constructor) and, for computed values, the
  // field types' functions of that family: go on until both are stable.
  smt::Terms signatures;
  smt::Terms bodies;
  std::set<std::string> madeDone;
  for (size_t done = 0;;) {
    auto types = path.typesSorted.Items();
    std::vector<ast::TypePtr> made;
    for (const auto& [id, t] : path.asMadeConstraintTypes) {
      if (madeDone.insert(id).second) made.push_back(t);
    }
    if (done == types.size() && made.empty()) break;
    for (; done < types.size(); done++) {
      auto f = smtLibv2TypeConstrainingFunction(path, types[done]);
      if (f.err) return f.err;
      if (f.signature == nullptr) continue;
      signatures.push_back(f.signature);
      bodies.push_back(f.body);
    }
    for (const auto& t : made) {
      auto f = smtLibv2TypeConstrainingFunction(path, t, ArrayLengths::AsMade);
      if (f.err) return f.err;
      if (f.signature == nullptr) continue;
      signatures.push_back(f.signature);
      bodies.push_back(f.body);
    }
  }
  out += typeConstrainingDefinitions(signatures, bodies);
  out += "\n";
  out += smtLibv2DeclareIntegerBitVectors(path);
  out += formula;
  return out;
}

base::Result<std::string> SATSMTLibv2(Path& path) {
  std::string formula;
  if (auto err = encodeConstraints(path, constraintsToCheck(path), formula)) return err;
  auto framed = smtLibv2Finish(path, formula, false);
  if (framed.err) return ErrorPtr(internalError(framed.err));
  return framed.value + smt::CheckSat;
}

base::Result<std::string> SATSMTLibv2WithValue(Path& path, const std::string& name) {
  std::string formula;
  if (auto err = encodeConstraints(path, constraintsToCheck(path), formula)) return err;
  auto framed = smtLibv2Finish(path, formula, true);
  if (framed.err) return ErrorPtr(internalError(framed.err));
  return framed.value + smt::CheckSat + smt::GetValue({smt::Symbol(name)});
}

namespace {

// The declaration of one result or of the exception, with its value fitted
// to the declared type. The test prints it: its arrays are bounded as an
// input's are, so that the solver picks a model whose results the test can
// write where there is one; a path whose results must hold longer ones is
// asked again with the lengths the code gave them (Path::resultsAsMade).
ErrorPtr writeOutputDeclaration(Path& path, std::string& out, const std::string& name, const ast::Types& types,
                                const ast::ExpressionPtr& value) {
  auto d = std::make_shared<ast::StatementDeclaration>();
  d->Name.push_back(name);
  d->Type = types;
  if (value != nullptr) {
    d->Value.push_back(addOrRemovePointerTypesForSMTEncodingByExpressionType(path.scope, types[0], value));
  }
  auto c = smtLibv2Constraint(path, d, path.resultsAsMade ? ArrayLengths::AsMade : ArrayLengths::Bounded);
  if (c.err) return c.err;
  out += c.main;
  out += c.additional;
  return nullptr;
}

ErrorPtr writeGoal(Path& path, std::string& out, const OptimizationItem& item) {
  auto e = smtLibv2Expression(path, item.Expression);
  if (e.err) return e.err;
  if (item.Optimize == OptimizeAssert) {
    out += smt::AssertSoft(e.term, 3);
    out += e.additional;
    return nullptr;
  }
  out += e.additional;
  ast::TypePtr t = item.Type;
  if (t == nullptr) {
    auto r = item.Expression->ExpressionType(path.scope);
    if (r.err) return r.err;
    auto resolved = ast::ResolveReferencesAndAliases(path.scope, r.value);
    if (resolved.err) return resolved.err;
    t = resolved.value;
  }
  auto itemData = [&] { return base::MakeData("optimization of " + e.term->StringOneLine()); };
  if (auto a = std::dynamic_pointer_cast<ast::TypeArray>(t)) {
    if (item.Optimize != OptimizeMinimize) return internalError(errors::ErrUnsupportedOptimization, itemData());
    auto zeroLiteral = std::make_shared<ast::Literal>();
    zeroLiteral->Type = a->IndexType;
    zeroLiteral->Value = "0";
    auto z = smtLibv2Literal(path, *zeroLiteral);
    if (z.err) return z.err;
    if (!z.additional.empty()) {
      return internalError(errors::ErrUnexpectedAdditionalConstraint, base::MakeData(z.additional));
    }
    if (a->IsStatic()) {
      // A fixed array is the solver array itself, and its elements are
      // compared with the zero of their own type: the index's zero fits
      // only where both sorts agree.
      auto element = std::dynamic_pointer_cast<ast::TypePrimitive>(a->Type);
      if (element == nullptr ||
          (element->Kind != ast::TypePrimitiveKind::Int && element->Kind != ast::TypePrimitiveKind::Char)) {
        return internalError(errors::ErrUnsupportedOptimization, itemData());
      }
      auto s = smtLibv2Type(path, t);
      if (s.err) return s.err;
      out += smt::AssertSoft(smt::Equals(e.term, smt::AsConstant(s.value, smtLibv2BitVectorLiteral(*element, "0"))), 2);
      return nullptr;
    }
    out += smt::AssertSoft(smt::List(smtLibv2FieldPointerIsNil, e.term), 3);
    out += smt::Minimize(smtLibv2SliceLengthNilable(*a, e.term));
    out += smt::Assert(smt::If(smt::List(smtLibv2FieldPointerIsNil, e.term), smt::True,
                               smt::BitVectorSignedGreaterOrEqual(
                                   smtLibv2SliceLength(*a, smt::List(smtLibv2FieldPointerContents, e.term)), z.term)));
    return nullptr;
  }
  auto p = std::dynamic_pointer_cast<ast::TypePrimitive>(t);
  if (p == nullptr || (p->Kind != ast::TypePrimitiveKind::Int && p->Kind != ast::TypePrimitiveKind::Char)) {
    return internalError(errors::ErrUnsupportedType, t);
  }
  if (!item.PreferredValue.empty()) {
    out += smt::AssertSoft(smt::Equals(e.term, smtLibv2BitVectorLiteral(*p, item.PreferredValue)), 3);
  }
  switch (item.Optimize) {
    case OptimizeMinimize:
      out += smt::Minimize(e.term);
      return nullptr;
    case OptimizeMaximize:
      out += smt::AssertSoft(smt::Equals(e.term, smtLibv2BitVectorLiteral(*p, "0")), 2);
      out += smt::AssertSoft(smt::BitVectorSignedLess(e.term, smtLibv2BitVectorLiteral(*p, "1")), 1);
      out += smt::Maximize(e.term);
      return nullptr;
    default:
      base::Raise(errors::NewCompoundError(errors::ErrUnknownOptimization, itemData(), nullptr));
  }
}

std::vector<model::ast::VariablePtr> callVariables(const std::map<Parameters::MockEntryPtr, Parameters::VariableList>& m,
                                                   const ast::Mock& mock) {
  std::vector<model::ast::VariablePtr> out;
  for (const auto& call : mock.Calls) {
    auto it = m.find(call);
    if (it == m.end() || it->second == nullptr) continue;
    out.insert(out.end(), it->second->begin(), it->second->end());
  }
  return out;
}

// A mocked argument, or the result of a mocked call that is a mock itself,
// is either null or its mock, an object of its own that the code cannot
// make: a mock that was called is not null, and each mock has an address that
// no other object of the query has, so that a value the solver gives exactly
// as the argument is that mock.
ErrorPtr writeMockedArguments(Path& path, std::string& out) {
  for (const auto& [variable, mock] : path.parameters.mocks) {
    auto term = smt::Symbol(variable->Name);
    auto isNil = smt::List(smtLibv2FieldPointerIsNil, term);
    if (!mock->Calls.empty()) out += smt::Assert(smt::Not(isNil));
    path.memoryObjectCount++;
    auto address = smtLibv2BitVectorLiteral(*memoryAddressType(), std::to_string(path.memoryObjectCount));
    out += smt::Assert(smt::Or({isNil, smt::Equals(smt::List(smtLibv2MemoryAddressIdentifier, term), address)}));
  }
  return nullptr;
}

}  // namespace

base::Result<smt::Terms> addMockParameters(Path& path, const ast::Mock& mock, const ast::VariablePtr& variable,
                                           smt::Terms list) {
  for (const auto& v : callVariables(path.parameters.mockVariablesArguments, mock)) {
    auto interface = ast::IsInterface(path.scope, v->Type);
    if (interface.err) return interface.err;
    if (!interface.value) list.push_back(smt::Symbol(v->Name));
  }
  for (const auto& v : callVariables(path.parameters.mockVariablesReturnArguments, mock)) {
    auto interface = ast::IsInterface(path.scope, v->Type);
    if (interface.err) return interface.err;
    if (!interface.value) {
      list.push_back(smt::Symbol(v->Name));
      continue;
    }
    auto nested = path.parameters.GetMock(path.scope, v);
    if (nested.err) return nested.err;
    if (nested.value == nullptr) return ErrorPtr(internalError(errors::ErrUnsupportedNode, v->Type));
    auto r = addMockParameters(path, *nested.value, variable, std::move(list));
    if (r.err) return r.err;
    list = std::move(r.value);
    // The result itself tells null from the mock.
    list.push_back(smt::Symbol(v->Name));
  }
  return list;
}

namespace {

// One top-level command of a query: where it lies and the symbols it names.
struct QueryCommand {
  size_t begin = 0;
  size_t end = 0;
  std::string_view head;
  std::vector<std::string_view> atoms;
};

// The top-level commands of an SMT-LIB text with their atoms (string
// literals, quoted symbols' bars and comments left out).
std::vector<QueryCommand> queryCommands(std::string_view text) {
  std::vector<QueryCommand> out;
  int depth = 0;
  QueryCommand current;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ';') {
      const size_t eol = text.find('\n', i);
      i = eol == std::string_view::npos ? text.size() : eol + 1;
      continue;
    }
    if (c == '"') {
      // "" inside a literal is an escaped quote.
      size_t j = i + 1;
      while (j < text.size()) {
        if (text[j] == '"') {
          if (j + 1 < text.size() && text[j + 1] == '"') {
            j += 2;
            continue;
          }
          break;
        }
        j++;
      }
      i = j + 1;
      continue;
    }
    if (c == '(') {
      if (depth == 0) current = QueryCommand{i, i, {}, {}};
      depth++;
      i++;
      continue;
    }
    if (c == ')') {
      depth--;
      i++;
      if (depth == 0) {
        current.end = i;
        out.push_back(std::move(current));
        current = QueryCommand{};
      }
      continue;
    }
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      i++;
      continue;
    }
    size_t j = i;
    std::string_view atom;
    if (c == '|') {
      j = text.find('|', i + 1);
      if (j == std::string_view::npos) j = text.size() - 1;
      atom = text.substr(i + 1, j - i - 1);
      j++;
    } else {
      while (j < text.size() && text[j] != ' ' && text[j] != '\n' && text[j] != '\t' && text[j] != '\r' &&
             text[j] != '(' && text[j] != ')' && text[j] != '"' && text[j] != ';') {
        j++;
      }
      atom = text.substr(i, j - i);
    }
    if (depth > 0) {
      if (current.head.empty() && current.atoms.empty()) {
        current.head = atom;
      } else {
        current.atoms.push_back(atom);
      }
    }
    i = j;
  }
  return out;
}

}  // namespace

// The query text without the assertions of [from, to) that share no
// declared constant or function, directly or through other assertions, with
// anything outside that range (the rest of the path's constraints, the
// outputs, goals and the values asked for). Those assertions were
// satisfiable together and constrain nothing the answer reads: any model of
// the rest combines with one of theirs, so the values asked for are a model
// of the whole query. A model query of a method that reached a class's
// static initializers carried every object and text they made (a Locale's
// constants, a class's tables), which made each answer take seconds.
std::string withoutUnlinkedAssertions(const std::string& text, size_t from, size_t to) {
  if (from >= to) return text;
  const auto commands = queryCommands(text);
  // A defined function or constant counts as a name of its own, joined with
  // what its body names (see the fixed ones below).
  std::map<std::string_view, size_t> declared;
  std::set<std::string_view> free;
  for (const auto& c : commands) {
    const bool declares = c.head == "declare-const" || c.head == "declare-fun";
    const bool defines = c.head == "define-fun" || c.head == "define-fun-rec" || c.head == "define-const";
    if ((declares || defines) && !c.atoms.empty()) declared.emplace(c.atoms[0], declared.size());
    if (declares && !c.atoms.empty()) free.insert(c.atoms[0]);
  }
  // Functions defined together whose bodies name a declared constant would
  // link whatever calls them to it: nothing is left out then.
  for (const auto& c : commands) {
    if (c.head != "define-funs-rec") continue;
    for (const auto& atom : c.atoms) {
      if (free.count(atom) != 0) return text;
    }
  }
  // A definition whose body names no declared constant, itself or through
  // the definitions it calls (a type's constraints), is a fixed function:
  // two assertions that call it constrain their own constants only, so it
  // links nothing. Every other definition is a name of its own.
  std::set<std::string_view> closed;
  for (const auto& c : commands) {
    const bool defines = c.head == "define-fun" || c.head == "define-fun-rec" || c.head == "define-const";
    if (!defines || c.atoms.empty()) continue;
    bool open = false;
    for (size_t n = 1; n < c.atoms.size() && !open; n++) {
      const auto& atom = c.atoms[n];
      open = free.count(atom) != 0 || (atom != c.atoms[0] && declared.count(atom) != 0 && closed.count(atom) == 0);
    }
    if (!open) closed.insert(c.atoms[0]);
  }
  for (const auto& name : closed) declared.erase(name);
  size_t index = 0;
  for (auto& [name, n] : declared) n = index++;
  std::vector<size_t> parent(declared.size());
  for (size_t i = 0; i < parent.size(); i++) parent[i] = i;
  auto find = [&](size_t x) {
    while (parent[x] != x) {
      parent[x] = parent[parent[x]];
      x = parent[x];
    }
    return x;
  };
  std::vector<std::vector<size_t>> names(commands.size());
  std::vector<bool> linked(declared.size(), false);
  for (size_t k = 0; k < commands.size(); k++) {
    const auto& c = commands[k];
    if (c.head == "declare-const" || c.head == "declare-fun") continue;
    for (const auto& atom : c.atoms) {
      if (auto it = declared.find(atom); it != declared.end()) names[k].push_back(it->second);
    }
    for (size_t n = 1; n < names[k].size(); n++) parent[find(names[k][n])] = find(names[k][0]);
  }
  for (size_t k = 0; k < commands.size(); k++) {
    const auto& c = commands[k];
    const bool droppable = c.begin >= from && c.end <= to && c.head == "assert";
    // A definition only joins its name with what its body names: it
    // constrains nothing until an assertion calls it.
    const bool defines = c.head == "define-fun" || c.head == "define-fun-rec" || c.head == "define-const";
    if (droppable || defines) continue;
    for (size_t n : names[k]) linked[n] = true;
  }
  std::vector<bool> linkedRoot(declared.size(), false);
  for (size_t n = 0; n < declared.size(); n++) {
    if (linked[n]) linkedRoot[find(n)] = true;
  }
  std::string out;
  size_t copied = 0;
  for (size_t k = 0; k < commands.size(); k++) {
    const auto& c = commands[k];
    if (c.begin < from || c.end > to || c.head != "assert" || names[k].empty()) continue;
    if (linkedRoot[find(names[k][0])]) continue;
    out.append(text, copied, c.begin - copied);
    copied = c.end;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

namespace {

// Whether a goal is about a global's value from before the class's
// initializers set it (its declaration's own goals: not nil, a short
// array): the test does not set that value and the path never reads it, so
// the goal changes nothing the answer shows and only makes the solver
// optimise tables it need not look at.
bool goalOnValueBeforeInitializers(const OptimizationItem& item,
                                   const std::map<std::string, std::string>* initialized) {
  if (initialized == nullptr || initialized->empty()) return false;
  ast::ExpressionPtr e = item.Expression;
  if (auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(e);
      u != nullptr && u->Operator == ast::ExpressionUnaryOperatorKind::IsNil) {
    e = u->X;
  }
  auto v = std::dynamic_pointer_cast<ast::Variable>(e);
  if (v == nullptr) return false;
  const size_t underscore = v->Name.rfind('_');
  if (underscore == std::string::npos || underscore + 1 == v->Name.size() ||
      v->Name.find_first_not_of("0123456789", underscore + 1) != std::string::npos) {
    return false;
  }
  auto [base, version] = nameAndIndexOfSSAVariableName(v->Name);
  auto it = initialized->find(base);
  return it != initialized->end() && version < indexOfSSAVariableName(it->second);
}

}  // namespace

base::Result<std::string> SMTLibv2(Path& path) {
  std::string out;
  // The constraints the path's last satisfiable check stood on, apart.
  std::string older;
  {
    std::vector<ast::NodePtr> newer;
    const auto all = path.constraints.Items();
    size_t split = 0;
    if (!path.satisfiableConstraints.empty() && path.constraints.NewerThan(path.satisfiableConstraints, newer)) {
      split = all.size() - newer.size();
    }
    if (auto err = encodeConstraints(path, all, out, split, &older)) return err;
  }
  const Parameters& parameters = path.parameters;
  for (size_t i = 0; i < parameters.Returns.size(); i++) {
    const auto& r = parameters.Returns[i];
    if (r->Type.empty() || r->Type[0] == nullptr) return ErrorPtr(internalError(errors::ErrMalformedData, r));
    if (r->Value.size() > 1) return ErrorPtr(internalError(errors::ErrUnsupportedNode, r));
    auto value = r->Value.empty() ? nullptr : r->Value[0];
    if (auto err = writeOutputDeclaration(path, out, "@o_" + std::to_string(i), r->Type, value)) return err;
  }
  if (parameters.Exception != nullptr) {
    auto t = parameters.Exception->ExpressionType(path.scope);
    if (t.err) return t.err;
    auto named = std::dynamic_pointer_cast<ast::TypeNamed>(t.value);
    if (named == nullptr) return ErrorPtr(internalError(errors::ErrNotATypeNamed, t.value));
    auto reference = std::make_shared<ast::TypeReference>();
    reference->Name = named->TypeName();
    auto pointer = std::make_shared<ast::TypePointer>();
    pointer->Type = reference;
    if (auto err = writeOutputDeclaration(path, out, "@x_0", ast::Types{pointer}, parameters.Exception)) return err;
  }
  if (auto err = writeMockedArguments(path, out)) return err;
  for (const auto& requirement : path.queryRequirements) {
    auto e = smtLibv2Expression(path, requirement);
    if (e.err) return e.err;
    out += e.additional;
    out += smt::Assert(e.term);
  }
  std::shared_ptr<const std::map<std::string, std::string>> initialized;
  if (auto it = path.stash.find("initializedGlobals"); it != path.stash.end()) {
    const auto* m = std::any_cast<std::shared_ptr<const std::map<std::string, std::string>>>(&it->second);
    if (m == nullptr) return ErrorPtr(internalError(errors::ErrMalformedData, base::MakeData("initializedGlobals")));
    initialized = *m;
  }
  if (!path.hasEnum && !path.hasReplaceConstraint && !path.hasTextCaseConstraint) {
    for (const auto& item : path.optimizations.Items()) {
      if (goalOnValueBeforeInitializers(item, initialized.get())) continue;
      if (auto err = writeGoal(path, out, item)) return err;
    }
  }
  out += "\n";
  out += smt::CheckSat;

  smt::Terms request;
  if (const auto& receiver = parameters.Receiver) {
    request.push_back(smt::Symbol(receiver->Name));
    auto [base, version] = nameAndIndexOfSSAVariableName(receiver->Name);
    const uint64_t* count = path.ssaCount.Find(base);
    if (count != nullptr && *count > 0 && version < *count - 1 && receiver->Type != nullptr &&
        receiver->Type->KindId() == ast::NodeKind::TypePointer) {
      request.push_back(smt::Symbol(ssaVariableName(base, *count - 1)));
    }
  }
  for (const auto& argument : parameters.Arguments) {
    auto mock = path.parameters.GetMock(path.scope, argument);
    if (mock.err) return mock.err;
    if (mock.value != nullptr) {
      auto r = addMockParameters(path, *mock.value, argument, std::move(request));
      if (r.err) return r.err;
      request = std::move(r.value);
      // The argument itself tells null from the mock, and which outputs are
      // the mock.
      request.push_back(smt::Symbol(argument->Name));
    } else {
      request.push_back(smt::Symbol(argument->Name));
    }
  }
  for (size_t i = 0; i < parameters.Returns.size(); i++) request.push_back(smt::Symbol("@o_" + std::to_string(i)));
  for (const auto& [name, type] : parameters.Globals) {
    std::string initial = name + "_0";
    bool setByInitializers = false;
    if (initialized != nullptr) {
      if (auto it = initialized->find(name); it != initialized->end()) {
        initial = it->second;
        setByInitializers = true;
      }
    }
    auto last = path.FormulaVariableName(name);
    if (last.err) return last.err;
    const bool changed = indexOfSSAVariableName(last.value) > indexOfSSAVariableName(initial);
    // A global the initializers set and the path leaves alone is no input of
    // the test and is not read back: asking for it would keep the whole table
    // or object the initializers made in the query.
    if (setByInitializers && !changed) continue;
    request.push_back(smt::Symbol(initial));
    if (changed) request.push_back(smt::Symbol(last.value));
  }
  if (parameters.Exception != nullptr) request.push_back(smt::Symbol("@x_0"));
  if (!request.empty()) {
    out += smt::GetValue(request);
    out += smt::GetModel;
  }
  const size_t rest = out.size();
  auto framed = smtLibv2Finish(path, older + out, true);
  if (framed.err) return framed.err;
  const size_t from = framed.value.size() - rest - older.size();
  return withoutUnlinkedAssertions(framed.value, from, from + older.size());
}

}  // namespace quillmark::symbolicexecution
