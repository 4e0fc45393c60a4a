// The Mockito mock builder.
#include "language/java/unittest/mockito.h"

#include <algorithm>
#include <map>
#include <set>

#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::unittest {

namespace mast = model::ast;
namespace errs = model::errors;
using ast::Generator;

namespace {

// A null pointer is not nil here: it means a value is absent, which stubValue reports as malformed
// data, while a Nil node is Java's null.
bool isNil(const mast::ExpressionPtr& e) { return e != nullptr && e->KindId() == mast::NodeKind::Nil; }

// One flag per argument, so (x, null, y) gives {false, true, false}. Two results are equal only
// when the lengths match too, so calls with different argument counts never share a stub.
std::vector<bool> nilPlaces(const mast::Expressions& values) {
  std::vector<bool> out;
  for (const auto& v : values) out.push_back(isNil(v));
  return out;
}

// Gives error data for a missing node as well, as "none", so callers can report a null value
// without checking it first.
base::DataPtr kindOf(const mast::NodePtr& node) {
  return base::MakeData(node == nullptr ? std::string("none") : std::string(mast::KindName(node->KindId())));
}

// The parameters of every method of the interface and of the interfaces it
// extends, by model name. Calls on a mock may name a method that only a
// super-interface declares.
base::ErrorPtr collectParameters(mast::Scope& scope, const std::shared_ptr<mast::TypeStruct>& typ,
                                 std::map<std::string, std::vector<mast::VariablePtr>>& table,
                                 std::set<std::string>& seen) {
  // An interface reached by two paths is read once. A second visit would append its parameters
  // again, and Mock writes one matcher per entry. The check also ends the recursion on a cycle.
  if (!seen.insert(typ->Name).second) return nullptr;
  for (const auto& d : typ->Declarations) {
    auto f = std::dynamic_pointer_cast<mast::Function>(d);
    if (f == nullptr) continue;
    auto& parameters = table[f->Name];
    parameters.insert(parameters.end(), f->Parameters.begin(), f->Parameters.end());
  }
  for (const auto* supers : {&typ->Inherits, &typ->Implements}) {
    for (const auto& t : *supers) {
      auto resolved = mast::ResolveReferencesAndPointers(scope, t);
      if (!resolved.ok()) return resolved.err;
      auto s = std::dynamic_pointer_cast<mast::TypeStruct>(resolved.value);
      // Supertypes that are not interfaces are passed over without an error; only a type that
      // fails to resolve ends the collection.
      if (s == nullptr || !s->IsInterface()) continue;
      if (auto err = collectParameters(scope, s, table, seen)) return err;
    }
  }
  return nullptr;
}

}  // namespace

// Handles two kinds of value: an identifier yields the variable that already holds the argument's
// mock, and a Mock yields mock(X.class) with stubbing statements to follow. Those statements call
// methods on element, so they must run after element has been assigned the mock. Each stub is also
// kept in stubs_ until PopVerifyStatements turns it into a verification.
ast::LiteralResult MockGeneratorMockito::Mock(const ast::ExpressionPtr& element,
                                              const std::shared_ptr<mast::TypeStruct>& typ,
                                              const mast::ExpressionPtr& value) {
  // A mock that cannot be written leaves no stub behind, its own or those of
  // the mocks its calls return.
  const size_t pending = stubs_.size();
  auto fail = [&](base::ErrorPtr err) {
    // Stubs of mocks finished earlier lie below pending and stay; nested Mock calls append above
    // it, so the cut takes theirs too.
    stubs_.resize(pending);
    return ast::LiteralResult{{}, nullptr, {}, std::move(err)};
  };
  if (typ == nullptr || !typ->IsInterface()) return fail(errs::NewInternalError(errs::ErrNotAnInterface, typ));
  auto javaType = generator_->ConvertTypeToJavaType(typ);
  if (!javaType.ok()) return fail(javaType.err);
  auto classType = std::dynamic_pointer_cast<ast::ClassOrInterfaceType>(javaType.value);
  if (classType == nullptr) {
    return fail(errs::NewInternalError(errs::ErrUnsupportedType,
                                       base::MakeData(std::string(ast::KindName(javaType.value->kind)))));
  }
  // An expected value that is a mocked argument is the variable holding
  // that argument's mock.
  if (auto parameter = std::dynamic_pointer_cast<mast::Identifier>(value); parameter != nullptr) {
    auto it = generator_->ParameterVariables.find(parameter->Name);
    if (it == generator_->ParameterVariables.end()) {
      return fail(errs::NewInternalError(errs::ErrUnknownVariable, parameter));
    }
    // No stub is recorded on this path, so the argument's calls are not verified a second time.
    return {{}, Generator::Identifier(it->second), {}, nullptr};
  }
  auto mock = std::dynamic_pointer_cast<mast::Mock>(value);
  if (mock == nullptr) return fail(errs::NewInternalError(errs::ErrUnsupportedType, kindOf(value)));

  // The calls built here and in PopVerifyStatements (mock, when, verify, times, the matchers) are
  // written without a class name and depend on this import.
  generator_->AddImport("org.mockito.Mockito", true, true);
  auto expression = Generator::Call("mock", {}, {Generator::Identifier(classType->Name->Identifier + ".class")});

  std::map<std::string, std::vector<mast::VariablePtr>> parameters;
  std::set<std::string> seen;
  if (auto err = collectParameters(*generator_->Scope, typ, parameters, seen)) return fail(err);

  // Calls of one method share a stub when they returned as many values and
  // were given null at the same places: their matchers are the same, so
  // Mockito could not tell their stubs apart (a later stubbing of the same
  // matchers replaces the earlier one). A null answer joins the others in
  // thenReturn; a null argument makes a stub of its own, whose matchers
  // differ, so that the counts of the verifications stay exact.
  std::map<std::string, std::vector<std::shared_ptr<mockStub>>> byMethod;
  for (const auto& call : mock->Calls) {
    auto& stubs = byMethod[call->MethodName];
    const auto nilArguments = nilPlaces(call->Arguments);
    bool joined = false;
    for (auto& stub : stubs) {
      // The return count must match as well, so a call that returned nothing never joins one that
      // returned a value.
      if (stub->returnCount != call->ReturnArguments.size() || stub->nilArguments != nilArguments) continue;
      // Appending keeps the answers in call order, the order in which Mockito hands out the values
      // of thenReturn. Three calls of next() returning 1, 2 and null become one stub with Times 3
      // and thenReturn(1, 2, null).
      stub->ReturnArguments.insert(stub->ReturnArguments.end(), call->ReturnArguments.begin(),
                                   call->ReturnArguments.end());
      ++stub->Times;
      joined = true;
      break;
    }
    if (joined) continue;
    auto stub = std::make_shared<mockStub>();
    stub->MethodName = call->MethodName;
    // The first call's arguments can stand for those of joined calls: from here on only their
    // number and null places are read, and these are equal.
    stub->Arguments = call->Arguments;
    stub->ReturnArguments.assign(call->ReturnArguments.begin(), call->ReturnArguments.end());
    stub->Times = 1;
    stub->nilArguments = nilArguments;
    stub->returnCount = call->ReturnArguments.size();
    stubs.push_back(std::move(stub));
  }

  std::vector<ast::StatementPtr> followUp;
  // The map yields methods by name, not in the order they were first called; the stubs of one
  // method keep the order of their first calls.
  for (auto& [methodName, stubs] : byMethod) {
    for (auto& stub : stubs) {
      // Recorded before StubCall is set. A failure further down goes through fail, which removes
      // it again, so PopVerifyStatements does not meet a stub without its call.
      stubs_.push_back(stub);
      // Mockito takes either raw values or matchers for all arguments: a
      // null beside matchers is the matcher isNull().
      const auto& params = parameters[methodName];
      // The size test comes first because the range must not run past the arguments. With two
      // parameters, (null, null) is written as raw nulls, while (null, 5) becomes isNull() and a
      // typed matcher. Without parameters this is true but has no effect.
      const bool allNil = stub->Arguments.size() >= params.size() &&
                          std::all_of(stub->Arguments.begin(),
                                      stub->Arguments.begin() + static_cast<std::ptrdiff_t>(params.size()), isNil);
      std::vector<ast::ExpressionPtr> matchers;
      for (size_t i = 0; i < params.size(); ++i) {
        if (i < stub->Arguments.size() && isNil(stub->Arguments[i])) {
          matchers.push_back(allNil ? Generator::Null() : ast::ExpressionPtr(Generator::Identifier("isNull()")));
          continue;
        }
        auto m = matcher(params[i]->Type);
        if (!m.ok()) return fail(m.err);
        matchers.push_back(m.value);
      }
      std::vector<ast::ExpressionPtr> returns;
      for (const auto& r : stub->ReturnArguments) {
        // May append declarations to followUp; they land ahead of the stubbing statement that uses
        // their variables.
        auto e = stubValue(r, followUp);
        if (!e.ok()) return fail(e.err);
        returns.push_back(e.value);
      }
      const std::string simpleName = mast::FunctionName(mast::SplitMangledName(methodName));
      // Serves twice: as the argument of when(...) and, taken apart into scope, name and matchers,
      // in the verification, so both address the same calls.
      stub->StubCall = Generator::MethodCall(element, Generator::SimpleName(simpleName), {}, matchers);
      ast::ExpressionPtr stubbing;
      // A void call cannot be an argument of when(...) in Java, so a method without return values
      // is stubbed as doNothing().when(element).name(...).
      if (returns.empty()) {
        auto when = Generator::MethodCall(Generator::Call("doNothing", {}, {}), Generator::SimpleName("when"), {},
                                          {element});
        stubbing = Generator::MethodCall(when, Generator::SimpleName(simpleName), {}, matchers);
      } else {
        stubbing = Generator::MethodCall(Generator::Call("when", {}, {stub->StubCall}),
                                         Generator::SimpleName("thenReturn"), {}, returns);
      }
      followUp.push_back(Generator::WrapExpressionToStatement(stubbing));
    }
  }
  return {{}, expression, std::move(followUp), nullptr};
}

// Writes one statement per recorded stub, such as verify(element, times(3)).next(), in the order
// the stubs were recorded. Emptying stubs_ keeps them out of the next test's verifications, so
// call it once all mocks of a test are built.
std::vector<ast::StatementPtr> MockGeneratorMockito::PopVerifyStatements() {
  std::vector<ast::StatementPtr> out;
  for (const auto& stub : stubs_) {
    auto verify = Generator::Call(
        "verify", {},
        {stub->StubCall->Scope,
         Generator::Call("times", {}, {Generator::IntegerLiteral(std::to_string(stub->Times))})});
    out.push_back(Generator::WrapExpressionToStatement(
        Generator::MethodCall(verify, stub->StubCall->Name, {}, stub->StubCall->Arguments)));
  }
  stubs_.clear();
  return out;
}

// Picks the matcher from the resolved parameter type, not from the argument passed. Current
// Mockito's typed matchers do not accept null, so Mock handles null arguments before it comes
// here.
base::Result<ast::ExpressionPtr> MockGeneratorMockito::matcher(const mast::TypePtr& typ) {
  auto resolved = mast::ResolveReferencesAndPointers(*generator_->Scope, typ);
  if (!resolved.ok()) return resolved.err;
  const auto& t = resolved.value;
  switch (t->KindId()) {
    case mast::NodeKind::TypeEnum:
    case mast::NodeKind::TypeArray:
    case mast::NodeKind::TypeStruct: {
      auto javaType = generator_->ConvertTypeToJavaType(t);
      if (!javaType.ok()) return javaType.err;
      return ast::ExpressionPtr(Generator::Call("any", {}, {Generator::ClassExpr(javaType.value)}));
    }
    case mast::NodeKind::TypePrimitive:
      break;
    default:
      return base::ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedType, kindOf(t)));
  }
  auto p = std::static_pointer_cast<mast::TypePrimitive>(t);
  const char* call = nullptr;
  switch (p->Kind) {
    case mast::TypePrimitiveKind::Int:
      // Each width needs its own matcher: Java does not narrow the int of anyInt() to a byte or
      // short parameter, so the stubbing would not compile.
      switch (p->Size) {
        case 8:
          call = "anyByte()";
          break;
        case 16:
          call = "anyShort()";
          break;
        case 32:
          call = "anyInt()";
          break;
        case 64:
          call = "anyLong()";
          break;
        default:
          return base::ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedTypeSize, t));
      }
      break;
    case mast::TypePrimitiveKind::Bool:
      call = "anyBoolean()";
      break;
    case mast::TypePrimitiveKind::Char:
      call = "anyChar()";
      break;
    case mast::TypePrimitiveKind::Float:
      switch (p->Size) {
        case 32:
          call = "anyFloat()";
          break;
        case 64:
          call = "anyDouble()";
          break;
        default:
          return base::ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedTypeSize, t));
      }
      break;
    case mast::TypePrimitiveKind::String:
      call = "anyString()";
      break;
    default:
      return base::ErrorPtr(errs::NewInternalError(errs::ErrUnsupportedType, t));
  }
  // The whole call, parentheses included, is carried as an identifier's text, as Mock does with
  // isNull().
  return ast::ExpressionPtr(Generator::Identifier(call));
}

// Nulls and literals are written in place; other values are declared as a variable first and
// returned by name. On failure nothing has been added to statements.
base::Result<ast::ExpressionPtr> MockGeneratorMockito::stubValue(const mast::ExpressionPtr& value,
                                                                 std::vector<ast::StatementPtr>& statements) {
  if (isNil(value)) return Generator::Null();
  if (auto literal = std::dynamic_pointer_cast<mast::Literal>(value)) {
    auto e = generator_->Literal(nullptr, literal->Type, literal);
    if (e.err != nullptr) return e.err;
    return e.Expression;
  }
  // The casts above accept a null pointer and simply give null; it has to be caught before the
  // type is asked for below.
  if (value == nullptr) return base::ErrorPtr(errs::NewInternalError(errs::ErrMalformedData, kindOf(value)));
  auto typ = value->ExpressionType(*generator_->Scope);
  if (!typ.ok()) return typ.err;
  std::string name = generator_->UniqueName("parameter");
  auto declaration = generator_->VariableDeclarationWithAssignment(typ.value, name, value);
  if (declaration.err != nullptr) return declaration.err;
  // Declaring the value ahead matters when it is itself a mock: Mockito rejects a stubbing begun
  // inside the arguments of an unfinished thenReturn.
  statements.insert(statements.end(), declaration.Statements.begin(), declaration.Statements.end());
  return ast::ExpressionPtr(Generator::Identifier(name));
}

}  // namespace quillmark::language::java::unittest
