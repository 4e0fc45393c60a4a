// The partial-test program: class PartialTest in the package of the code
// under test, whose main method sets up the test's static fields, receiver
// and arguments as a generated unit test does, calls the function once and
// prints its result as one JSON line through Gson.
#include <utility>

#include "base/pretty.h"
#include "language/java/ast/names.h"
#include "language/java/ast/printer.h"
#include "language/java/partialtest/partialtest.h"
#include "language/java/unittest/mockito.h"
#include "model/analyze.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/project.h"
#include "model/projecttest.h"
#include "model/symbol.h"

namespace quillmark::language::java::partialtest {
namespace {

namespace mast = model::ast;
namespace errors = model::errors;
using ast::Generator;

ast::ExpressionPtr name(std::string n) { return Generator::Identifier(std::move(n)); }

// A method call without explicit type arguments; where the function under test needs them,
// writeProgram calls the generator directly.
ast::ExpressionPtr call(ast::ExpressionPtr scope, std::string method, std::vector<ast::ExpressionPtr> arguments) {
  return Generator::MethodCall(std::move(scope), Generator::SimpleName(std::move(method)), {}, std::move(arguments));
}

// In the syntax tree a local declaration is an expression, so it has to be wrapped before it can
// stand in a method body.
ast::StatementPtr declare(ast::TypePtr t, std::string n, ast::ExpressionPtr initializer) {
  auto d = std::make_shared<ast::VariableDeclarator>();
  d->Type = std::move(t);
  d->Name = Generator::SimpleName(std::move(n));
  d->Initializer = std::move(initializer);
  auto e = std::make_shared<ast::VariableDeclarationExpr>();
  e->Variables.push_back(std::move(d));
  return Generator::WrapExpressionToStatement(e);
}

ast::StatementPtr println(ast::ExpressionPtr value) {
  auto out = std::make_shared<ast::FieldAccessExpr>();
  out->Scope = name("System");
  out->Name = Generator::SimpleName("out");
  return Generator::WrapExpressionToStatement(call(out, "println", {std::move(value)}));
}

// The name of a function without its overload suffix: a final "!" goes, and
// so does "!" followed by 32 characters.
std::string unmangled(const std::string& n) {
  // Checked first, so a name that ends in "!" loses just that character.
  if (n.ends_with("!")) return n.substr(0, n.size() - 1);
  // "f!" plus 32 characters has length 34; the "!" is at 34 - 33 = 1 and "f" remains. The size
  // test keeps the unsigned subtraction from wrapping around on short names.
  if (n.size() >= 33 && n[n.size() - 33] == '!') return n.substr(0, n.size() - 33);
  return n;
}

// The local names main fixes after its parameter and the parameter locals.
struct ResultNames {
  // Holds the returned object where it has to be tested for null before printing.
  std::string result;
  // The Gson instance that writes the JSON line.
  std::string gson;
  // The full generic type of the result, declared for generic instances only.
  std::string variableType;
};

// Appends the statements that call the function and print its result. The return type decides how
// Gson learns the type: primitives use their TYPE constant, generic instances a type token,
// everything else the class of the returned object. The function call must end up in the program
// exactly once, as a second call could have further effects.
base::ErrorPtr printResult(Generator& g, mast::Scope& scope, const std::shared_ptr<ast::MethodDeclaration>& method,
                           const mast::VariablePtr& returnVariable, const ast::ExpressionPtr& functionCall,
                           const ResultNames& names) {
  // The program uses simple names from these packages: Gson, GsonBuilder and JsonNull from the
  // first, TypeToken from the second, Type from the third.
  for (const char* package : {"com.google.gson", "com.google.gson.reflect", "java.lang.reflect"}) {
    g.AddImport(package, false, true);
  }
  auto resolved = mast::ResolveWithPointers(scope, returnVariable->Type);
  if (!resolved.ok()) return resolved.err;
  auto javaType = g.ConvertTypeToJavaType(resolved.value);
  if (!javaType.ok()) return javaType.err;

  std::vector<ast::StatementPtr>& body = method->Body->Statements;
  // token is what the serializer gets registered for and printed holds the arguments of toJson.
  // Unless a case below changes it, the function call itself is the argument and runs inside
  // toJson.
  ast::ExpressionPtr token;
  std::vector<ast::ExpressionPtr> printed = {functionCall};
  bool nullTest = false;
  switch (resolved.value->KindId()) {
    case mast::NodeKind::TypePrimitive: {
      auto primitive = std::dynamic_pointer_cast<ast::PrimitiveType>(javaType.value);
      if (primitive == nullptr) {
        ast::Formatter printed;
        (void)printed.Format(*javaType.value);
        return errors::NewInternalError(errors::ErrNotATypePrimitive, base::MakeData(printed.Text()));
      }
      // Java's TYPE constants are the Class objects of the primitives, as Integer.TYPE is for int.
      auto type = std::make_shared<ast::FieldAccessExpr>();
      type->Scope = name(std::string(ast::String(primitive->Type)));
      type->Name = Generator::SimpleName("TYPE");
      token = type;
      break;
    }
    case mast::NodeKind::TypeGenericInstance: {
      // Java erases type arguments at run time, but a class that extends TypeToken<...> keeps them
      // in its declaration. getType() reads them from there, so Gson knows the element types.
      auto tokenClass = std::make_shared<ast::ClassOrInterfaceDeclaration>();
      tokenClass->Name = Generator::SimpleName("MyTypeToken");
      tokenClass->ExtendedTypes.push_back(Generator::ClassOrInterface("TypeToken", {javaType.value}));
      g.AddType(tokenClass);
      body.push_back(
          declare(Generator::ClassOrInterface("Type", {}), names.variableType,
                  call(Generator::ObjectCreation(nullptr, {}, Generator::ClassOrInterface("MyTypeToken", {}), {}),
                       "getType", {})));
      token = name(names.variableType);
      // toJson gets the type as second argument; from the object alone it would see just the raw
      // class.
      printed.push_back(name(names.variableType));
      break;
    }
    default: {
      // The call moves into the declaration of a local, because the object is used three times:
      // for the null test, for getClass and for printing.
      auto declared = g.VariableDeclarationWithInitializer(resolved.value, names.result, functionCall);
      if (declared.err != nullptr) return declared.err;
      for (auto& s : declared.Statements) body.push_back(std::move(s));
      token = ast::Generator::MethodCall(name(names.result), Generator::SimpleName("getClass"), {}, {});
      // Replaces the function call set above, which would otherwise run a second time.
      printed = {name(names.result)};
      nullTest = true;
      break;
    }
  }
  generateSerializer(g);

  auto builder = Generator::ObjectCreation(nullptr, {}, Generator::ClassOrInterface("GsonBuilder", {}), {});
  // serializeNulls matters for reading the result back: Gson would otherwise leave out null
  // fields, and parseObject treats a missing field as malformed data.
  auto registered = call(
      builder, "registerTypeAdapter",
      {token, Generator::ObjectCreation(nullptr, {}, Generator::ClassOrInterface("Serializer", {}), {})});
  // NaN and the infinities are written as they are: no JSON reader takes
  // them, so completion fails. Gson would otherwise throw an
  // IllegalArgumentException, which would be recorded as the function's own.
  auto chain = call(call(call(registered, "serializeNulls", {}), "serializeSpecialFloatingPointValues", {}), "create",
                    {});
  std::vector<ast::StatementPtr> print = {
      declare(Generator::ClassOrInterface("Gson", {}), names.gson, chain),
      println(call(name(names.gson), "toJson", printed)),
  };
  if (!nullTest) {
    for (auto& s : print) body.push_back(std::move(s));
    return nullptr;
  }
  // getClass on a null result would throw a NullPointerException, which parseException would
  // record as the function's own. Everything that uses Gson therefore goes into the else branch.
  auto isNull = std::make_shared<ast::BinaryExpr>();
  isNull->Operator = ast::BinaryExprOperator::Equals;
  isNull->Left = name(names.result);
  isNull->Right = Generator::Null();
  auto then = std::make_shared<ast::BlockStmt>();
  auto jsonNull = std::make_shared<ast::FieldAccessExpr>();
  jsonNull->Scope = name("JsonNull");
  jsonNull->Name = Generator::SimpleName("INSTANCE");
  // Prints the word null, which parseExpression turns into the nil or zero value of the return
  // type.
  then->Statements.push_back(println(jsonNull));
  auto otherwise = std::make_shared<ast::BlockStmt>();
  otherwise->Statements = std::move(print);
  auto test = std::make_shared<ast::IfStmt>();
  test->Condition = isNull;
  test->ThenStmt = then;
  test->ElseStmt = otherwise;
  body.push_back(test);
  return nullptr;
}

// The steps after the scope was prepared; the scope's changes stay for the
// caller's scopeExit.
base::Result<std::string> writeProgram(const std::string& cachePath, const std::shared_ptr<mast::Scope>& scope,
                                       model::AnalyzeTest& at) {
  // Writes main in the order it runs: static fields, receiver, arguments, call, output. Each step
  // appends to the body of main, so moving a step here also moves it in the program.
  model::ProjectTest& test = *at.Test;
  const mast::FunctionPtr& function = at.Symbol->Function;
  // The partial check is used since the test has inputs here but its result is yet to be found.
  if (auto err = test.VerifyPartial(*scope, at.Symbol)) return err;

  // Interface-typed inputs are Mockito mocks, as in the unit tests.
  auto g = ast::NewGenerator(cachePath, scope, nullptr, std::make_shared<unittest::MockGeneratorMockito>());
  // Reserved first because it is the parameter of main; a parameter of the function with the same
  // name then gets another one.
  const std::string args = g->UniqueName("args");
  std::vector<std::string> parameterNames;
  for (const auto& p : function->Parameters) parameterNames.push_back(g->UniqueName(p->Name));
  // The program's own locals come after the names the test needs, so that a
  // parameter named like one of them keeps its name.
  const ResultNames names{g->UniqueName("result"), g->UniqueName("gson"), g->UniqueName("variableType")};

  // Sharing the package gives the program access to package-private code. Without a package it
  // stays in the default one.
  if (at.File != nullptr && !at.File->Package.empty()) {
    g->SetPackage(ast::ConvertPackagePathToJavaPackagePath(at.File->Package));
  }
  auto partialTestClass = Generator::ClassDeclaration(PartialTestClassName);
  g->AddType(partialTestClass);
  g->CurrentClass = partialTestClass;

  // A level of its own for the function's names, taken away again by the Pop before the program is
  // formatted.
  scope->Push();
  scope->Call(function);

  auto main = ast::MainMethod(args);
  partialTestClass->Members.push_back(main);
  g->CurrentFunction = main;
  // The generated main catches nothing, so it must declare what the function declares, or javac
  // rejects checked exceptions.
  for (const auto& thrown : function->Throws)
    g->AddThrows(ast::ConvertPackagePathToJavaPackagePath(thrown->TypeName()));

  // Stands in for a test without globals; being static, it outlives the call that takes it.
  // Globals are set first, so they are in place when the receiver and the arguments are created.
  static const std::map<std::string, mast::ExpressionPtr> noGlobals;
  if (auto err = AddGlobalDeclarationsToCurrentFunction(*g, test.Data.Globals ? *test.Data.Globals : noGlobals)) {
    return err;
  }

  // Stays empty for functions without a receiver, which is what the choice of the call form below
  // goes by.
  std::string receiverName;
  if (function->Receiver != nullptr) {
    if (test.Data.Receiver == nullptr)
      return base::ErrorPtr(errors::NewInternalError(errors::ErrMalformedData, at.Test));
    auto isInterface = mast::IsInterface(*scope, function->Receiver->Type);
    if (!isInterface.ok()) return isInterface.err;
    // A receiver has to be a real object, as the test is to run the function's own code.
    if (isInterface.value) {
      return base::ErrorPtr(errors::NewInternalError(errors::ErrUnexpectedInterface, function->Receiver->Type));
    }
    auto receiver = InitializeVariableOfType(*g, function->Receiver->Type, test.Data.Receiver);
    if (receiver.err != nullptr) return receiver.err;
    for (auto& s : receiver.Statements) main->Body->Statements.push_back(std::move(s));
    receiverName = receiver.Name;
  }

  // Values are matched to parameters by position, so the counts must agree.
  if (function->Parameters.size() != test.Data.Arguments.size()) {
    return base::ErrorPtr(errors::NewInternalError(errors::ErrMalformedData, at.Test));
  }
  std::vector<mast::VariablePtr> parameters(function->Parameters.begin(), function->Parameters.end());
  std::vector<mast::ExpressionPtr> values(test.Data.Arguments.begin(), test.Data.Arguments.end());
  auto initialized = InitializeParameters(*g, parameters, parameterNames, false, values);
  if (initialized.err != nullptr) return initialized.err;
  for (auto& s : initialized.Statements) main->Body->Statements.push_back(std::move(s));

  std::vector<ast::TypePtr> typeArguments;
  const size_t n = function->TypeParameters.size();
  if (n > 0) {
    // Also protects the unsigned subtraction in the loop below.
    if (test.Data.TypeArguments.size() < n) {
      return base::ErrorPtr(errors::NewInternalError(errors::ErrMalformedData, at.Test));
    }
    bool erased = false;
    // The function's own type arguments are the last ones in the list: with three arguments and
    // one type parameter only index 2 is used.
    for (size_t i = test.Data.TypeArguments.size() - n; i < test.Data.TypeArguments.size(); ++i) {
      auto converted = g->ConvertTypeToJavaType(test.Data.TypeArguments[i]);
      if (!converted.ok()) return converted.err;
      // The flag describes the latest conversion alone, so it is collected in each round. One
      // erased argument is enough to drop them all, since Java accepts explicit type arguments
      // either completely or not at all.
      erased = erased || g->LastConversionErased;
      typeArguments.push_back(converted.value);
    }
    // A raw argument is never within its bound: the call infers them.
    if (erased) typeArguments.clear();
  }

  const std::string functionName = unmangled(function->Name);
  ast::ExpressionPtr callExpression;
  if (!receiverName.empty()) {
    callExpression = Generator::MethodCall(name(receiverName), Generator::SimpleName(mast::FunctionName(functionName)),
                                           typeArguments, initialized.Arguments);
  } else if (function->IsConstructor()) {
    // Keeps what stands before the last "//", so "a/B//x" gives the type "a/B".
    const auto cut = functionName.rfind("//");
    const std::string typeName = cut == std::string::npos ? functionName : functionName.substr(0, cut);
    // An inner class is created through its outer object, and Java allows just the simple name
    // after outer.new; without an outer object the full dotted name is used.
    callExpression = initialized.Outer != nullptr
                         ? Generator::ObjectCreation(initialized.Outer, typeArguments,
                                                     Generator::ClassOrInterface(mast::FunctionName(typeName), {}),
                                                     initialized.Arguments)
                         : Generator::ObjectCreation(
                               nullptr, typeArguments,
                               Generator::ClassOrInterface(ast::ConvertPackagePathToJavaPackagePath(typeName), {}),
                               initialized.Arguments);
  } else {
    // Neither receiver nor constructor: the function is called through the scope and name that the
    // generator finds for its symbol.
    auto symbol = g->JavaSymbolPackageAndName(functionName);
    if (symbol.err != nullptr) return symbol.err;
    callExpression = Generator::MethodCall(symbol.Scope, Generator::SimpleName(symbol.Name), typeArguments,
                                           initialized.Arguments);
  }

  // A function without return value is called as a plain statement and prints no JSON line;
  // parseAndCompleteTest expects none for it either.
  switch (function->Returns.size()) {
    case 0:
      main->Body->Statements.push_back(Generator::WrapExpressionToStatement(callExpression));
      break;
    case 1:
      if (auto err = printResult(*g, *scope, main, function->Returns[0], callExpression, names)) return err;
      break;
    default:
      return base::ErrorPtr(errors::NewInternalError(errors::ErrUnsupportedNode, function));
  }

  scope->Pop();
  return g->Format();
}

}  // namespace

// Uses fixed local names, so the method passed in must not declare these names itself.
base::ErrorPtr generatePrintResult(Generator& g, mast::Scope& scope,
                                   const std::shared_ptr<ast::MethodDeclaration>& method,
                                   const mast::VariablePtr& returnVariable, const ast::ExpressionPtr& functionCall) {
  return printResult(g, scope, method, returnVariable, functionCall, {"result", "gson", "variableType"});
}

// Errors come back inside the returned struct, because the caller needs scopeExit even when no
// program could be written.
PartialTestProgram generatePartialTest(const std::string& cachePath, const std::shared_ptr<mast::Scope>& scope,
                                       const std::shared_ptr<model::AnalyzeTest>& at) {
  PartialTestProgram out;
  if (at == nullptr || at->Test == nullptr || at->Symbol == nullptr || at->Symbol->Function == nullptr ||
      scope == nullptr) {
    out.err = errors::NewInternalError(errors::ErrMalformedData, at != nullptr ? at->Test : nullptr);
    return out;
  }
  // If this fails, scopeExit stays empty and the caller has nothing to undo.
  if (auto err = at->Prepare(*scope)) {
    out.err = err;
    return out;
  }
  // Set before the program is written, so a failure there still leaves the caller the means to
  // clean up. The lambda holds its own shared pointers, which keep the test and the scope alive
  // until it is called.
  out.scopeExit = [at, scope]() { return at->PrepareExit(*scope); };
  auto program = writeProgram(cachePath, scope, *at);
  if (!program.ok()) {
    out.err = program.err;
    return out;
  }
  out.code = std::move(program.value);
  return out;
}

}  // namespace quillmark::language::java::partialtest
