// The inputs of a generated test: static fields, the receiver and the
// arguments of the call, and the entry method of a Java program.
#include <cctype>
#include <utility>

#include "language/java/ast/generator.h"
#include "language/java/ast/names.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {

namespace mast = model::ast;
using model::errors::NewInternalError;

// Builds the opening statements of a generated test and the shell of a Java entry method. The
// initializers ask the Generator for declarations, check the returned error and hand the
// statements back to their caller; only the globals helper writes straight into the body of the
// Generator's current function, which must therefore be set first. A failure returns the error
// alone, without the statements gathered so far. Names holding "@" are made up by the system and
// cannot be written as Java identifiers, which is what the first check detects.
bool invalidIdentifier(std::string_view name) { return name.find('@') != std::string_view::npos; }

// The assignments are generated in full before the body is touched, so a failure leaves the
// current function as it was. With no globals the current function is not even read.
base::ErrorPtr AddGlobalDeclarationsToCurrentFunction(Generator& g,
                                                      const std::map<std::string, mast::ExpressionPtr>& globals,
                                                      bool allowZeroValues) {
  if (globals.empty()) return nullptr;
  auto assignments = g.GlobalAssignments(globals, allowZeroValues);
  if (assignments.err != nullptr) return assignments.err;
  // A reference to the function's own slot, so a block created on the next line becomes the
  // function's body and not a local copy.
  auto& body = g.CurrentFunction->Body;
  if (body == nullptr) body = std::make_shared<BlockStmt>();
  body->Statements.insert(body->Statements.end(), assignments.Statements.begin(), assignments.Statements.end());
  return nullptr;
}

// Derives the variable name from the type: a simple name "@@Color" loses its "@@" and offers "c"
// to UniqueName. The caller gets back the name actually used.
InitializedVariable InitializeVariableOfType(Generator& g, const mast::TypePtr& typ, const mast::ExpressionPtr& value) {
  auto resolved = mast::ResolveWithPointers(*g.Scope, typ);
  if (!resolved.ok()) return {{}, "", resolved.err};
  auto named = std::dynamic_pointer_cast<mast::TypeNamed>(resolved.value);
  if (named == nullptr) return {{}, "", NewInternalError(model::errors::ErrNotATypeNamed, resolved.value)};
  std::string simple = mast::FunctionName(named->TypeName());
  if (simple.starts_with("@@")) simple.erase(0, 2);
  // Java types always have a simple name; the model's made-up ones fall back
  // to a plain "v" rather than an empty variable name.
  const char initial = simple.empty() ? 'v' : static_cast<char>(std::tolower(static_cast<unsigned char>(simple[0])));
  std::string name = g.UniqueName(std::string(1, initial));
  // The declaration receives the type as given; the resolved form above serves only to find a
  // name.
  auto statements = g.VariableDeclarationWithAssignment(typ, name, value);
  if (statements.err != nullptr) return {{}, "", statements.err};
  return {std::move(statements.Statements), std::move(name), nullptr};
}

// The three lists run in parallel by index, but Arguments may come out shorter: an enum receiver
// is skipped and the enclosing instance goes to Outer. Parameters (@@outer, a, b) give one Outer
// and two arguments.
InitializedParameters InitializeParameters(Generator& g, const std::vector<std::shared_ptr<mast::Variable>>& parameters,
                                           const std::vector<std::string>& parameterUniqueNames,
                                           bool isEnumCompanionMethod, const std::vector<mast::ExpressionPtr>& values) {
  // Checked before the loop because it indexes all three lists with the same i.
  if (parameters.size() != values.size() || parameters.size() != parameterUniqueNames.size()) {
    return {{},
            {},
            nullptr,
            NewInternalError(model::errors::ErrMalformedData,
                             base::MakeData(std::to_string(parameters.size()) + " parameters, " +
                                            std::to_string(values.size()) + " values"))};
  }
  InitializedParameters result;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    // The enum value an enum method works on is its receiver.
    if (isEnumCompanionMethod && i == 0) continue;
    // Java does not pass the enclosing instance in the argument list, so it is kept apart. When
    // its value is missing or nil, nothing is declared and Outer stays unset.
    if (parameters[i]->Name == OuterIdentifier) {
      // The enclosing instance is made in the state the path read from it:
      // a plain one may hold other values (its field initializers).
      if (values[i] == nullptr || values[i]->KindId() == mast::NodeKind::Nil) continue;
      // The name comes from the Generator, so the entry in parameterUniqueNames at this index is
      // not used.
      const std::string outer = g.GetOuterName();
      auto statements = g.VariableDeclarationWithAssignment(parameters[i]->Type, outer, values[i]);
      if (statements.err != nullptr) return {{}, {}, nullptr, statements.err};
      result.Statements.insert(result.Statements.end(), statements.Statements.begin(), statements.Statements.end());
      result.Outer = Generator::Identifier(outer);
      continue;
    }
    auto typ = mast::ResolveReferencesAndAliases(*g.Scope, parameters[i]->Type);
    if (!typ.ok()) return {{}, {}, nullptr, typ.err};
    auto statements = g.VariableDeclarationWithAssignment(typ.value, parameterUniqueNames[i], values[i]);
    if (statements.err != nullptr) return {{}, {}, nullptr, statements.err};
    // Appending in parameter order keeps the setup of each argument in the same order as the
    // call's argument list.
    result.Statements.insert(result.Statements.end(), statements.Statements.begin(), statements.Statements.end());
    result.Arguments.push_back(Generator::Identifier(parameterUniqueNames[i]));
  }
  return result;
}

// Yields "public static void main(java.lang.String[] args) {}" for the parameter name "args".
std::shared_ptr<MethodDeclaration> MainMethod(const std::string& parameterName) {
  auto method = std::make_shared<MethodDeclaration>();
  for (auto keyword : {ModifierKeyword::Public, ModifierKeyword::Static}) {
    auto m = std::make_shared<Modifier>();
    m->Keyword = keyword;
    method->Modifiers.push_back(std::move(m));
  }
  method->Type = std::make_shared<VoidType>();
  method->Name = Generator::SimpleName("main");
  auto strings = std::make_shared<ArrayType>();
  strings->ComponentType = Generator::ClassOrInterface(ConvertPackagePathToJavaPackagePath("java/lang/String"), {});
  auto parameter = std::make_shared<Parameter>();
  parameter->Type = strings;
  parameter->Name = Generator::SimpleName(parameterName);
  method->Parameters.push_back(std::move(parameter));
  // An empty block rather than null, so that statements can be appended directly.
  method->Body = std::make_shared<BlockStmt>();
  return method;
}

}  // namespace quillmark::language::java::ast
