// Phase 4 of the Java translation: field initializers and function bodies of
// every type, the implicit methods of enums, and the removal of members that
// fail.
#include "language/java/ast/names.h"
#include "language/java/symbol/declarations/methods.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/tables.h"
#include "log/log.h"
#include "model/analyze.h"
#include "model/ast/names.h"
#include "model/ast/operators.h"
#include "model/ast/resolve.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

namespace errs = model::errors;

namespace {

const ErrorPtr ErrMemberAfterCriticalInitializer = base::NewError(
    "member not translated: a field initializer before it has a critical problem");

void unbindGlobal(transpiler& t, const std::string& name) {
  if (t.Scope == nullptr || t.Scope->GlobalIndex() < 0) {
    base::Raise(errs::NewInternalError(base::NewError("global scope level is not marked")));
  }
  t.Scope->UnsafeRemoveGlobalIfExists(name);
}

// A field's initializer translated and folded. Sets stop when the folding
// gave a critical problem: the members after it stay untranslated.
// The default of a static field whose initializer is refused: a call that
// ends every path evaluating it as unsupported, named by the field. The
// class's initialisation does not complete on such a path, so no method that
// initialises the class gets a test; the class and its other members stay
// declared for its users. A marker that may complete (onlyLibraryCode) makes
// the field one whose initial value is not known instead.
mast::ExpressionPtr refusedInitializer(const mast::VariablePtr& v) {
  auto marker = std::make_shared<mast::Function>();
  marker->Name = v->Name;
  marker->Modifier = mast::Modifier(mast::ModifierStatic);
  auto result = std::make_shared<mast::Variable>();
  result->Type = v->Type;
  marker->Returns.push_back(result);
  marker->Body = std::make_shared<mast::StatementBlock>();
  marker->Body->List.push_back(std::make_shared<mast::Unsupported>());
  auto call = std::make_shared<mast::Call>();
  call->Function = marker;
  return call;
}

// The qualified name of the type a (dotted) name denotes in scope; empty
// when it denotes none.
std::string typeDenoted(mast::Scope& scope, const std::string& name) {
  auto named = std::dynamic_pointer_cast<mast::TypeNamed>(scope.Get(name));
  return named == nullptr ? std::string() : named->TypeName();
}

// The qualified name of the class a static field of type holds, or of a type
// the name denotes; empty when it is neither.
std::string receiverClass(mast::Scope& scope, const mast::TypeStructPtr& type, const std::string& name) {
  if (auto denoted = typeDenoted(scope, name); !denoted.empty()) return denoted;
  auto field = std::dynamic_pointer_cast<mast::Variable>(scope.Get(type->Name + "//" + name));
  if (field == nullptr || !field->Modifier.IsStatic()) return {};
  auto target = mast::ResolveStruct(scope, field->Type);
  return target.err != nullptr || target.value == nullptr ? std::string() : target.value->Name;
}

// Whether a refused initializer runs the standard library's code only: its
// calls and creations name JDK classes (directly, or through a static field
// of its class that holds one) and it holds no lambda, method reference or
// anonymous class. Such an initializer is assumed to complete, as the JDK's
// own methods do when a class initialises its constants with them; code of
// the program's own may throw (a resource it cannot find), so any other
// refused initializer still ends every path that initialises its class.
bool onlyLibraryCode(transpiler& t, const mast::TypeStructPtr& type, const jast::NodePtr& n) {
  if (n == nullptr) return true;
  if (jast::As<jast::LambdaExpr>(n) != nullptr || jast::As<jast::MethodReferenceExpr>(n) != nullptr) return false;
  if (auto creation = jast::As<jast::ObjectCreationExpr>(n)) {
    if (creation->AnonymousClassBody.has_value() || creation->Type == nullptr) return false;
    if (!isStandardLibraryTypeName(typeDenoted(*t.Scope, resolveClassOrInterfaceTypeName(*creation->Type)))) {
      return false;
    }
  }
  if (auto call = jast::As<jast::MethodCallExpr>(n)) {
    auto name = jast::As<jast::NameExpr>(call->Scope);
    if (name == nullptr || name->Name == nullptr ||
        !isStandardLibraryTypeName(receiverClass(*t.Scope, type, name->Name->Identifier))) {
      return false;
    }
  }
  bool only = true;
  jast::ForEachChild(*n, [&](std::string_view, std::ptrdiff_t, const jast::NodePtr& child) {
    if (only) only = onlyLibraryCode(t, type, child);
  });
  return only;
}

bool isRefusal(const ErrorPtr& err) {
  auto p = std::dynamic_pointer_cast<const errs::Problem>(err);
  return p != nullptr && p->Severity == errs::ProblemSeverityUnsupported;
}

ErrorPtr fieldBody(transpiler& t, Context& ctx, const mast::TypeStructPtr& type, const mast::VariablePtr& v,
                   const jast::VariableDeclarator& declarator, bool& stop) {
  if (declarator.Initializer != nullptr) {
    if (auto err = t.Handlers.Members.FieldBody(t, ctx, type, v)) {
      if (!v->Modifier.IsStatic() || v->Type == nullptr || !isRefusal(err)) return err;
      ctx.AddProblems({err});
      v->DefaultValue = refusedInitializer(v);
      if (onlyLibraryCode(t, type, declarator.Initializer)) {
        auto marker = std::static_pointer_cast<mast::Call>(v->DefaultValue);
        auto function = std::static_pointer_cast<mast::Function>(marker->Function);
        function->Modifier = function->Modifier | mast::ModifierCompletes;
      }
      return nullptr;
    }
    if (v->DefaultValue == nullptr) return nullptr;
    mast::OptimizeResult folded = mast::Optimize(*t.Scope, v->DefaultValue);
    ctx.AddProblems(folded.problems);
    if (folded.err != nullptr) return folded.err;
    if (errs::HasCriticalProblem(folded.problems)) {
      stop = true;
      return nullptr;
    }
    if (folded.node != nullptr) {
      auto expression = std::dynamic_pointer_cast<mast::Expression>(folded.node);
      if (expression == nullptr) return errs::NewInternalError(errs::ErrNotAnExpression, folded.node);
      v->DefaultValue = expression;
    }
    return nullptr;
  }
  if (type->IsInterface() && v->Modifier.IsFinal() && v->Modifier.IsStatic()) {
    return errs::NewInternalError(errs::ErrMissingDefaultValueForFinalStaticMember, v);
  }
  return nullptr;
}

bodyResult functionBody(transpiler& t, Context& ctx, const mast::TypeStructPtr& type, const mast::FunctionPtr& f) {
  const memberHandlers& members = t.Handlers.Members;
  if (f->Modifier.IsConstructor()) return members.ConstructorBody(t, ctx, f);
  if (f->Modifier.IsInitializer()) return members.InitializerBody(t, ctx, f);
  return members.MethodBody(t, ctx, type, f);
}

// Whether a body's problem marks its whole file: only what is missing from
// the project (an unknown type, identifier or function, an abstract method
// without implementation: severity error). An internal error or a construct
// the model lacks is a gap of the translation and costs the one function.
bool taintsFile(const ErrorPtr& problem) {
  auto p = std::dynamic_pointer_cast<const errs::Problem>(problem);
  return p != nullptr && p->Severity == errs::ProblemSeverityError;
}

// Why the instance methods of a class whose constructors are all refused
// give no tests.
constexpr std::string_view kNoConstructorLeft = "has no constructor the tests can call (none of them is translated)";

// A block that ends every path reaching it as unsupported.
mast::StatementBlockPtr unsupportedBody() {
  auto block = std::make_shared<mast::StatementBlock>();
  block->List.push_back(std::make_shared<mast::Unsupported>());
  return block;
}

// A function whose body the model cannot translate stays a member of its
// type with a body that ends every path reaching it as unsupported, as a
// library method without a body does: its callers, subclasses and importers
// still resolve it, and only it is lost (it gives no symbol). A constructor's
// shadow and an enum method's shim go the same way, since their bodies were
// to be written from the refused one.
void keepRefusedFunction(transpiler& t, const mast::TypeStructPtr& type, const mast::FunctionPtr& f) {
  f->Body = unsupportedBody();
  t.Symbols.Erase(f);
  std::string partner;
  const std::string name = f->Name;
  const size_t slash = name.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string simpleName = slash == std::string::npos ? name : name.substr(slash + 1);
  if (f->Modifier.IsConstructor()) {
    constexpr size_t kSuffix = mast::ManglingHashLength + 1;
    const bool mangled = name.size() >= kSuffix && name[name.size() - kSuffix] == '!';
    partner = prefix + std::string(jast::ConstructorIdentifier) + "!" +
              (mangled ? name.substr(name.size() - mast::ManglingHashLength) : std::string());
  } else if (needsEnumCompanionMethod(type, *f)) {
    partner = prefix + (simpleName.rfind("@@", 0) == 0 ? simpleName.substr(2) : "@@" + simpleName);
  }
  if (partner.empty() || partner == name) return;
  for (const auto& d : type->Declarations) {
    auto other = std::dynamic_pointer_cast<mast::Function>(d);
    if (other == nullptr || other->Name != partner) continue;
    other->Body = unsupportedBody();
    t.Symbols.Erase(other);
  }
}

// The member loop shared by classes, interfaces and enum companions.
ErrorPtr handleClassAndInterfaceDeclarationBodies(transpiler& t, Context& ctx, const mast::TypeStructPtr& type) {
  if (type->IsLocal()) return nullptr;
  if (auto err = type->ScopeVisit(*t.Scope)) return err;
  struct exit {
    transpiler& t;
    const mast::TypeStructPtr& type;
    ~exit() { type->ScopeExit(*t.Scope); }
  } leave{t, type};

  bool stopped = false;
  size_t stoppedAt = 0;
  bool refusedInitializer = false;
  size_t refusedConstructors = 0;
  for (size_t i = 0; i < type->Declarations.size() && !stopped; ++i) {
    const mast::DeclarationPtr member = type->Declarations[i];
    const auto kind = member->KindId();
    if (kind == mast::NodeKind::TypeEnum || kind == mast::NodeKind::TypeStruct) continue;
    bodyResult r;
    if (auto v = std::dynamic_pointer_cast<mast::Variable>(member)) {
      auto java = javaDeclarationOf(t, member);
      if (auto declarator = std::dynamic_pointer_cast<const jast::VariableDeclarator>(java)) {
        if (auto err = fieldBody(t, ctx, type, v, *declarator, stopped)) return err;
        stoppedAt = i;
        continue;
      }
      if (std::dynamic_pointer_cast<const jast::ImplicitDeclaration>(java) != nullptr) continue;
      return errs::NewInternalError(errs::ErrUnknownNode, v);
    }
    if (auto f = std::dynamic_pointer_cast<mast::Function>(member)) {
      r = functionBody(t, ctx, type, f);
    } else {
      r = {true, errs::NewInternalError(errs::ErrUnsupportedNode, base::MakeData(std::string(mast::KindName(kind))))};
    }
    if (!r.taint && r.err == nullptr) continue;
    ErrorPtr problem = r.err != nullptr ? ctx.AddProblem(r.err) : nullptr;
    nameRefusedFunction(problem, member);
    if (auto f = std::dynamic_pointer_cast<mast::Function>(member); f != nullptr && !taintsFile(problem)) {
      keepRefusedFunction(t, type, f);
      if (f->Modifier.IsInitializer() && f->Modifier.IsStatic()) {
        auto block = std::dynamic_pointer_cast<const jast::InitializerDeclaration>(javaDeclarationOf(t, member));
        if (block != nullptr && onlyLibraryCode(t, type, block->Body))
          f->Modifier = f->Modifier | mast::ModifierCompletes;
      }
      if (f->Modifier.IsInitializer() && !f->Modifier.IsStatic()) refusedInitializer = true;
      if (f->Modifier.IsConstructor()) ++refusedConstructors;
      continue;
    }
    t.Taint(mast::NodePtr(member), problem);
    auto [before, err] = removeTaintedDeclarationFromStruct(t, type, i);
    if (err != nullptr) return err;
    i -= before ? 2 : 1;  // the member now at the same position (or one earlier) comes next
  }
  size_t constructors = 0;
  for (const auto& d : type->Declarations) {
    auto f = std::dynamic_pointer_cast<mast::Function>(d);
    if (f != nullptr && f->Modifier.IsConstructor() && !mast::IsReservedIdentifier(mast::FunctionName(f->Name))) {
      ++constructors;
    }
  }
  if (refusedInitializer || (constructors > 0 && refusedConstructors >= constructors)) {
    // Constructors run the instance initializer, so their paths end there;
    // an instance method's test needs a receiver that a constructor builds,
    // whose fields the model cannot know: those methods give no tests.
    for (const auto& d : type->Declarations) {
      auto f = std::dynamic_pointer_cast<mast::Function>(d);
      if (f == nullptr || f->Modifier.IsStatic() || f->Modifier.IsConstructor() || f->Modifier.IsInitializer() ||
          t.Symbols.Get(f) == nullptr) {
        continue;
      }
      t.Symbols.Erase(f);
      const std::string className = jast::ConvertPackagePathToJavaPackagePath(type->Name);
      ErrorPtr problem;
      if (refusedInitializer) {
        problem = ctx.AddProblem(std::make_shared<errs::Problem>(
            nullptr, "the field initializers of " + className + " are not translated, so no receiver can be built",
            errs::ProblemSeverityUnsupported));
      } else {
        const std::string text = errs::ErrNoSupportedConstructor->Message() + ": " + className + " " +
                                 std::string(kNoConstructorLeft);
        problem = ctx.AddProblem(std::make_shared<errs::Problem>(base::WrapError(text, errs::ErrNoSupportedConstructor),
                                                                 text, errs::ProblemSeverityUnsupported));
      }
      nameRefusedFunction(problem, f);
    }
  }
  if (stopped) {
    // The members after a field whose initializer folded with a critical
    // problem are not translated: they leave the type, each with a problem,
    // rather than stay with empty bodies.
    for (size_t i = stoppedAt + 1; i < type->Declarations.size(); ++i) {
      const mast::DeclarationPtr member = type->Declarations[i];
      const auto kind = member->KindId();
      if (kind != mast::NodeKind::Variable && kind != mast::NodeKind::Function) continue;
      ErrorPtr problem = ctx.AddProblem(model::NewAnalyzeProblem(
          errs::NewInternalError(ErrMemberAfterCriticalInitializer, base::MakeData(member->DeclarationName())),
          errs::ProblemSeverityCritical, std::nullopt));
      t.Taint(mast::NodePtr(member), problem);
      auto [before, err] = removeTaintedDeclarationFromStruct(t, type, i);
      if (err != nullptr) return err;
      i -= before ? 2 : 1;
    }
    return nullptr;
  }

  if (!type->IsInterface() && !type->IsAbstract()) {
    bool hasConstructor = false;
    for (const auto& d : type->Declarations) {
      auto f = std::dynamic_pointer_cast<mast::Function>(d);
      hasConstructor = hasConstructor || (f != nullptr && f->Modifier.IsConstructor());
    }
    // A class whose constructors all failed keeps its static members, which
    // get tests; its instance methods need an object the tests cannot make.
    if (!hasConstructor && t.WholeClassChecks) {
      return model::NewAnalyzeProblem(errs::NewInternalError(errs::ErrNoSupportedConstructor, type),
                                      errs::ProblemSeverityUnsupported, std::nullopt);
    }
    if (!hasConstructor) {
      refuseInstanceMethods(t, ctx, type, errs::ErrNoSupportedConstructor, std::string(kNoConstructorLeft));
    }
  }
  return nullptr;
}

// The body of an implicit enum method, by its simple name.
ErrorPtr handleEnumDeclarationImplicitMethod(transpiler& t, Context& ctx, const mast::FunctionPtr& f,
                                             const std::shared_ptr<mast::TypeEnum>& enumeration,
                                             const mast::TypeStructPtr& companion) {
  log::Debugf("Handle body for implicit method %q", f->Name);
  if (auto err = f->ScopeVisit(*t.Scope)) return err;
  struct exit {
    transpiler& t;
    const mast::FunctionPtr& f;
    ~exit() { f->ScopeExit(*t.Scope); }
  } leave{t, f};

  auto build = [&](const std::string& simpleName) {
    return t.Handlers.Members.EnumMethodStatements(t, ctx, simpleName, enumeration, companion);
  };
  if (f->Modifier.IsStatic() && f->Modifier.IsInitializer()) {
    auto created = build(std::string(jast::StaticInitializerIdentifier));
    if (!created.ok()) return created.err;
    if (f->Body == nullptr) f->Body = std::make_shared<mast::StatementBlock>();
    mast::NodeList<mast::Statement> list = created.value;
    for (const auto& s : f->Body->List) list.push_back(s);
    f->Body->List = list;
    return nullptr;
  }

  std::string simpleName = mast::FunctionName(f->Name);
  if (!simpleName.empty() && simpleName.back() == '!') {
    simpleName.pop_back();
  } else if (simpleName.size() >= 33 && simpleName[simpleName.size() - 33] == '!') {
    simpleName.resize(simpleName.size() - 33);
  }
  auto ordinalOf = [](mast::ExpressionPtr element) {
    auto base = std::make_shared<mast::ExpressionSelect>();
    base->Element = std::move(element);
    base->Selector = "@java/lang/Enum";
    auto ordinal = std::make_shared<mast::ExpressionSelect>();
    ordinal->Element = base;
    ordinal->Selector = std::string(enumFieldOrdinal);
    return ordinal;
  };
  auto thisOrdinal = [&]() { return ordinalOf(std::const_pointer_cast<mast::Identifier>(jast::ThisIdentifier)); };
  auto otherOrdinal = [&]() {
    auto o = std::make_shared<mast::Identifier>();
    o->Name = "o";
    return ordinalOf(o);
  };
  auto returning = [&](mast::ExpressionPtr value) {
    auto ret = std::make_shared<mast::StatementReturn>();
    ret->Returns.push_back(std::move(value));
    f->Body = std::make_shared<mast::StatementBlock>();
    f->Body->List.push_back(ret);
  };
  auto binary = [&](const std::string& op) {
    auto b = std::make_shared<mast::ExpressionBinary>();
    b->Operator = mast::ExpressionBinaryOperatorKindFromString(op);
    b->X = thisOrdinal();
    b->Y = otherOrdinal();
    return b;
  };
  if (simpleName == enumMethodOrdinal) {
    returning(thisOrdinal());
  } else if (simpleName == enumMethodCompare) {
    returning(binary("-"));
  } else if (simpleName == enumMethodEquals) {
    returning(binary("=="));
  } else if (simpleName == enumMethodName || simpleName == enumMethodToString || simpleName == enumMethodValueOf ||
             simpleName == enumMethodValues || simpleName == enumMethodBox || simpleName == enumMethodUnbox) {
    auto built = build(simpleName == enumMethodToString ? std::string(enumMethodName) : simpleName);
    if (!built.ok()) return built.err;
    f->Body = std::make_shared<mast::StatementBlock>();
    f->Body->List = built.value;
  }
  return nullptr;
}

// The kind check, log line and type-stack entry of the three handlers.
template <class Fn>
ErrorPtr withType(transpiler& t, const mast::TypeStructPtr& type, const char* what, Fn&& fn) {
  log::Debugf(std::string("Handle bodies for ") + what + " %q", type->Name);
  TypeStackGuard guard(t, type);
  if (guard.err() != nullptr) return guard.err();
  return fn();
}

}  // namespace

ErrorPtr handleClassDeclarationBodies(transpiler& t, Context& ctx, const mast::TypeStructPtr& type) {
  if (type->IsInterface()) return errs::NewInternalError(errs::ErrUnexpectedInterface, type);
  return withType(t, type, "class", [&] { return handleClassAndInterfaceDeclarationBodies(t, ctx, type); });
}

ErrorPtr handleInterfaceDeclarationBodies(transpiler& t, Context& ctx, const mast::TypeStructPtr& type) {
  if (!type->IsInterface()) return errs::NewInternalError(errs::ErrNotAnInterface, type);
  return withType(t, type, "interface", [&] { return handleClassAndInterfaceDeclarationBodies(t, ctx, type); });
}

ErrorPtr handleEnumDeclarationBodies(transpiler& t, Context& ctx, const mast::TypeStructPtr& type) {
  if (type->IsInterface()) return errs::NewInternalError(errs::ErrUnexpectedInterface, type);
  return withType(t, type, "enum companion", [&]() -> ErrorPtr {
    if (auto err = handleClassAndInterfaceDeclarationBodies(t, ctx, type)) return err;
    auto found = t.Scope->GetType(jast::EnumName(type->Name));
    if (!found.ok()) return found.err;
    auto enumeration = std::dynamic_pointer_cast<mast::TypeEnum>(found.value);
    if (enumeration == nullptr) return errs::NewInternalError(errs::ErrUnsupportedType, found.value);
    for (const auto& d : std::vector<mast::DeclarationPtr>(type->Declarations.Items())) {
      auto f = std::dynamic_pointer_cast<mast::Function>(d);
      if (f == nullptr || f->Modifier.IsConstructor()) continue;
      if (std::dynamic_pointer_cast<const jast::ImplicitDeclaration>(javaDeclarationOf(t, f)) == nullptr) continue;
      if (auto err = handleEnumDeclarationImplicitMethod(t, ctx, f, enumeration, type)) return err;
    }
    return nullptr;
  });
}

std::shared_ptr<const jast::Node> javaDeclarationOf(const transpiler& t, const mast::NodePtr& node) {
  auto found = t.Declarations.find(node);
  if (found == t.Declarations.end()) return nullptr;
  const auto* java = std::any_cast<std::shared_ptr<const jast::Node>>(&found->second);
  return java != nullptr ? *java : nullptr;
}

std::pair<bool, ErrorPtr> removeTaintedDeclarationFromStruct(transpiler& t, const mast::TypeStructPtr& type,
                                                             size_t index) {
  const mast::DeclarationPtr member = type->Declarations[index];
  RemoveDeclarationAt(type->Declarations, index);
  if (auto err = type->UnsafeRemoveMember(member)) return {false, err};
  const std::string name = member->DeclarationName();
  unbindGlobal(t, name);

  auto f = std::dynamic_pointer_cast<mast::Function>(member);
  if (f != nullptr) t.RemovedFunctions[type->Name].insert(mast::SplitMangledName(mast::FunctionName(name)));
  if (f == nullptr) return {false, nullptr};
  const size_t slash = name.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  std::string simpleName = slash == std::string::npos ? name : name.substr(slash + 1);
  const bool constructor = f->Modifier.IsConstructor() && !needsEnumCompanionMethod(type, *f);
  if (constructor) {
    // A constructor's shadow (what creations and super calls run, named for
    // the same parameters) goes with it: left without a body it would be an
    // invalid declaration of its own.
    const size_t bang = simpleName.find('!');
    simpleName = "@@constructor" + (bang == std::string::npos ? std::string() : simpleName.substr(bang));
  } else if (needsEnumCompanionMethod(type, *f)) {
    simpleName = simpleName.rfind("@@", 0) == 0 ? simpleName.substr(2) : "@@" + simpleName;
  } else {
    return {false, nullptr};
  }
  const std::string partnerName = prefix + simpleName;
  for (size_t i = 0; i < type->Declarations.size(); ++i) {
    const mast::DeclarationPtr partner = type->Declarations[i];
    if (partner->DeclarationName() != partnerName) continue;
    RemoveDeclarationAt(type->Declarations, i);
    if (auto err = type->UnsafeRemoveMember(partner)) return {false, err};
    t.Taint(mast::NodePtr(partner), nullptr);
    unbindGlobal(t, partnerName);
    return {i < index, nullptr};
  }
  if (constructor) return {false, nullptr};
  return {false, errs::NewInternalError(errs::ErrMissingEnumCompanionFunction, member)};
}

}  // namespace quillmark::language::java::symbol
