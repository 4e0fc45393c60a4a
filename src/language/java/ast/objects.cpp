// Object construction: the Java code that brings a new object of a class
// into the state a model value describes, through a constructor, setter
// calls, direct field assignments and, where the test cannot reach a field
// or constructor, reflection.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/strconv.h"
#include "language/java/ast/generator.h"
#include "language/java/ast/generator_internal.h"
#include "language/java/ast/names.h"
#include "model/ast/fold.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/ast/walk.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {

namespace mast = model::ast;
using namespace detail;  // NOLINT
using base::ErrorPtr;
using model::errors::NewInternalError;

namespace {

LiteralResult failed(ErrorPtr err) { return {{}, nullptr, {}, std::move(err)}; }

bool isReference(const mast::TypePtr& t) { return t == nullptr || t->KindId() != mast::NodeKind::TypePrimitive; }

bool flagged(const mast::FieldFlags& flags, const mast::Variable* v) {
  auto it = flags.find(v);
  return it != flags.end() && it->second;
}

bool isThis(const mast::ExpressionPtr& e) {
  auto id = std::dynamic_pointer_cast<mast::Identifier>(e);
  return id != nullptr && id->Name == "this";
}

// Constructors call the constructors of their superclasses and their own
// initializers; deeper chains are not followed.
constexpr int kMaxPlainConstructionDepth = 16;

// The classes of the Java runtime, whose fields the test cannot set.
bool isRuntimeClass(const std::string& name) {
  for (const char* prefix : {"java/", "javax/", "jdk/", "sun/", "com/sun/"}) {
    if (name.starts_with(prefix)) return true;
  }
  return false;
}

// Whether the node, apart from the calls below it, can neither throw nor
// branch: a whitelist, so that anything unknown counts as unsafe.
bool isPlainNode(const mast::NodePtr& node) {
  using K = mast::NodeKind;
  switch (node->KindId()) {
    case K::StatementBlock:
    case K::StatementDeclaration:
    case K::StatementReturn:
    case K::StatementAssignmentMultiple:
    case K::Variable:
    case K::Nil:
    case K::Identifier:
    case K::Literal:
    case K::LiteralComposite:
    case K::ExpressionFieldValue:
    case K::ExpressionKeyValue:
    case K::ExpressionConditional:
    case K::ExpressionInstanceOf:
    case K::New:
    case K::Call:
      return true;
    case K::ExpressionSelect: {
      // A field of the object under construction, or of one of its parts;
      // any other object's field (a parameter's, a field's object) may be
      // read through null.
      mast::ExpressionPtr e = std::dynamic_pointer_cast<mast::ExpressionSelect>(node)->Element;
      while (auto part = std::dynamic_pointer_cast<mast::ExpressionSelect>(e)) {
        if (!mast::IsInheritedFieldName(part->Selector)) return false;
        e = part->Element;
      }
      if (isThis(e)) return true;
      auto reference = std::dynamic_pointer_cast<mast::ExpressionUnary>(e);
      return reference != nullptr && reference->Operator == mast::ExpressionUnaryOperatorKind::Reference;
    }
    case K::ExpressionUnary: {
      // A dereference may meet null.
      const auto op = std::dynamic_pointer_cast<mast::ExpressionUnary>(node)->Operator;
      return op != mast::ExpressionUnaryOperatorKind::EnsureNotNil &&
             op != mast::ExpressionUnaryOperatorKind::Dereference;
    }
    case K::ExpressionBinary: {
      // Integer division by zero throws.
      const auto op = std::dynamic_pointer_cast<mast::ExpressionBinary>(node)->Operator;
      return op != mast::ExpressionBinaryOperatorKind::Divide && op != mast::ExpressionBinaryOperatorKind::Modulo &&
             op != mast::ExpressionBinaryOperatorKind::Remainder;
    }
    case K::ExpressionCast:
    case K::ExpressionConvert: {
      // Numeric conversions cannot fail; a reference cast can, and a
      // conversion to a string may call toString.
      mast::TypePtr target = node->KindId() == K::ExpressionCast
                                 ? std::dynamic_pointer_cast<mast::ExpressionCast>(node)->Type
                                 : std::dynamic_pointer_cast<mast::ExpressionConvert>(node)->Type;
      auto primitive = std::dynamic_pointer_cast<mast::TypePrimitive>(target);
      return primitive != nullptr && primitive->Kind != mast::TypePrimitiveKind::String;
    }
    case K::Make: {
      // An array of a given non-negative length.
      auto length = std::dynamic_pointer_cast<mast::Literal>(std::dynamic_pointer_cast<mast::Make>(node)->Length);
      return length != nullptr && !length->Value.starts_with("-");
    }
    default:
      return false;
  }
}

// The model's charsets are the JDK's standard ones, told apart by their
// code: the test names the JDK's constant, never constructs one. A code the
// path never read is any charset; the first one stands for it.
LiteralResult standardCharset(const mast::ExpressionPtr& value) {
  static constexpr std::array<std::string_view, 6> kStandardCharsets = {"US_ASCII", "ISO_8859_1", "UTF_8",
                                                                        "UTF_16BE", "UTF_16LE",   "UTF_16"};
  if (value != nullptr && isNil(value)) return {{}, Generator::Null(), {}, nullptr};
  std::size_t index = 0;
  if (value != nullptr) {
    auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
    if (composite == nullptr) return failed(NewInternalError(model::errors::ErrMalformedData, value));
    for (const auto& entry : composite->Values) {
      const auto* field = fieldValue(entry);
      if (field == nullptr || field->Field != "code") continue;
      auto literal = std::dynamic_pointer_cast<mast::Literal>(field->Value);
      if (literal == nullptr) return failed(NewInternalError(model::errors::ErrMalformedData, value));
      auto code = base::ParseInt(literal->Value, 10, 64);
      if (!code.ok() || code.value < 0 || code.value >= static_cast<std::int64_t>(kStandardCharsets.size())) {
        return failed(NewInternalError(model::errors::ErrMalformedData, value));
      }
      index = static_cast<std::size_t>(code.value);
    }
  }
  return {
      {},
      fieldAccess(Generator::Identifier("java.nio.charset.StandardCharsets"), std::string(kStandardCharsets[index])),
      {},
      nullptr};
}

// The value of an integral model literal: a number, or a negated one.
std::optional<std::int64_t> integralValue(const mast::ExpressionPtr& e) {
  if (auto literal = std::dynamic_pointer_cast<mast::Literal>(e)) {
    auto parsed = base::ParseInt(literal->Value, 10, 64);
    if (!parsed.ok()) return std::nullopt;
    return parsed.value;
  }
  if (auto unary = std::dynamic_pointer_cast<mast::ExpressionUnary>(e);
      unary != nullptr && unary->Operator == mast::ExpressionUnaryOperatorKind::Negate) {
    auto inner = integralValue(unary->X);
    if (!inner) return std::nullopt;
    return -*inner;
  }
  return std::nullopt;
}

// The decimal text of a magnitude given as big-endian 32-bit words.
std::string decimalOfWords(std::vector<std::uint32_t> words) {
  std::string digits;
  auto nonzero = [&] { return std::any_of(words.begin(), words.end(), [](std::uint32_t w) { return w != 0; }); };
  while (nonzero()) {
    std::uint64_t rest = 0;
    for (auto& w : words) {
      const std::uint64_t current = (rest << 32) | w;
      w = static_cast<std::uint32_t>(current / 1000000000U);
      rest = current % 1000000000U;
    }
    std::string chunk = std::to_string(rest);
    if (nonzero()) chunk.insert(0, 9 - chunk.size(), '0');
    digits.insert(0, chunk);
  }
  return digits.empty() ? "0" : digits;
}

// A big integer is made from its decimal text: the JDK's fields are private
// and cache values the model does not hold. The model holds a sign and the
// magnitude's words; fields the path never read (no magnitude, a sign that
// does not fit it) are read as the value they spell with the sign of the
// magnitude kept, so that an argument and an expected value that are one
// model object are one number.
LiteralResult bigIntegerCreation(const mast::ExpressionPtr& value) {
  if (value != nullptr && isNil(value)) return {{}, Generator::Null(), {}, nullptr};
  std::int64_t signum = 0;
  std::vector<std::uint32_t> words;
  if (value != nullptr) {
    auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
    if (composite == nullptr) return failed(NewInternalError(model::errors::ErrMalformedData, value));
    for (const auto& entry : composite->Values) {
      const auto* field = fieldValue(entry);
      if (field == nullptr) continue;
      const std::string name = mast::FunctionName(field->Field);
      if (name == "signum") {
        auto sign = integralValue(field->Value);
        if (!sign) return failed(NewInternalError(model::errors::ErrMalformedData, value));
        signum = *sign;
      } else if (name == "mag") {
        mast::ExpressionPtr held = field->Value;
        if (auto unary = std::dynamic_pointer_cast<mast::ExpressionUnary>(held)) held = unary->X;
        if (held == nullptr || isNil(held)) continue;
        auto array = std::dynamic_pointer_cast<mast::LiteralComposite>(held);
        if (array == nullptr) return failed(NewInternalError(model::errors::ErrMalformedData, value));
        for (const auto& item : array->Values) {
          auto word = integralValue(item);
          if (!word) return failed(NewInternalError(model::errors::ErrMalformedData, value));
          words.push_back(static_cast<std::uint32_t>(*word));
        }
      }
    }
  }
  std::string text = decimalOfWords(words);
  if (signum < 0 && text != "0") text.insert(0, "-");
  return {{},
          Generator::ObjectCreation(nullptr, {}, Generator::ClassOrInterface("java.math.BigInteger", {}),
                                    {Generator::StringLiteral(text)}),
          {},
          nullptr};
}

// A hash map or hash set is made empty: the model follows one only while
// it holds at most one entry, and the JDK keeps the entries in private
// tables the test cannot set. One that holds an entry (or a state no such
// object has, as an input's fields may spell) is no value the test can make.
LiteralResult emptyHashCreation(const std::string& className, const mast::ExpressionPtr& value) {
  if (value != nullptr && isNil(value)) return {{}, Generator::Null(), {}, nullptr};
  auto made = [&] {
    return LiteralResult{
        {}, Generator::ObjectCreation(nullptr, {}, Generator::ClassOrInterface(className, {}), {}), {}, nullptr};
  };
  if (value == nullptr) return made();
  auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
  if (composite == nullptr) return failed(NewInternalError(model::errors::ErrMalformedData, value));
  for (const auto& entry : composite->Values) {
    const auto* field = fieldValue(entry);
    if (field == nullptr || mast::FunctionName(field->Field) != "size") continue;
    auto size = integralValue(field->Value);
    if (!size) return failed(NewInternalError(model::errors::ErrMalformedData, value));
    if (*size != 0) return failed(NewInternalError(model::errors::ErrUnsupportedType, value));
  }
  return made();
}

// The text of the first string literal within a model value (a string
// object holds its text in a field), or none.
const mast::Literal* firstStringText(const mast::ExpressionPtr& value, int depth = 0) {
  if (value == nullptr || depth > 4) return nullptr;
  if (auto literal = std::dynamic_pointer_cast<mast::Literal>(value)) {
    if (literal->Type != nullptr && literal->Type->Kind == mast::TypePrimitiveKind::String) return literal.get();
    return nullptr;
  }
  if (const auto* field = fieldValue(value)) return firstStringText(field->Value, depth + 1);
  if (auto unary = std::dynamic_pointer_cast<mast::ExpressionUnary>(value);
      unary != nullptr && unary->Operator == mast::ExpressionUnaryOperatorKind::Reference) {
    return firstStringText(unary->X, depth + 1);
  }
  if (auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value)) {
    for (const auto& entry : composite->Values) {
      if (const auto* found = firstStringText(entry, depth + 1)) return found;
    }
  }
  return nullptr;
}

// A message digest is made by the JDK's factory from its algorithm name. The
// model makes digests only for names of its table; a digest without a name
// (one the path never read) is any digest, and MD5 stands for it.
bool knownDigestName(const std::string& name) {
  static const std::set<std::string> kNames = {
      "MD2",          "md2",          "MD5",         "md5",         "SHA-1",        "sha-1",        "SHA",
      "sha",          "SHA1",         "sha1",        "SHA-224",     "sha-224",      "SHA224",       "sha224",
      "SHA-256",      "sha-256",      "SHA256",      "sha256",      "SHA-384",      "sha-384",      "SHA384",
      "sha384",       "SHA-512",      "sha-512",     "SHA512",      "sha512",       "SHA-512/224",  "sha-512/224",
      "SHA512/224",   "sha512/224",   "SHA-512/256", "sha-512/256", "SHA512/256",   "sha512/256",   "SHA3-224",
      "sha3-224",     "SHA3-256",     "sha3-256",    "SHA3-384",    "sha3-384",     "SHA3-512",     "sha3-512",
      "SHAKE128-256", "shake128-256", "SHAKE128",    "shake128",    "SHAKE256-512", "shake256-512", "SHAKE256",
      "shake256"};
  return kNames.count(name) != 0;
}

// The HMAC names the model's Mac.getInstance makes a Mac for: each as
// written and in lower case.
bool knownMacName(const std::string& name) {
  static const std::set<std::string> kNames = [] {
    std::set<std::string> names;
    for (std::string n :
         {"HmacMD5", "HmacSHA1", "HmacSHA224", "HmacSHA256", "HmacSHA384", "HmacSHA512", "HmacSHA512/224",
          "HmacSHA512/256", "HmacSHA3-224", "HmacSHA3-256", "HmacSHA3-384", "HmacSHA3-512"}) {
      names.insert(n);
      for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      names.insert(n);
    }
    return names;
  }();
  return kNames.count(name) != 0;
}

// new javax.crypto.spec.SecretKeySpec(key, "<name>").
ExpressionPtr secretKeySpecOf(const ExpressionPtr& key, const std::string& name) {
  return Generator::ObjectCreation(nullptr, {}, Generator::ClassOrInterface("javax.crypto.spec.SecretKeySpec", {}),
                                   {key, Generator::StringLiteral(name)});
}

}  // namespace

base::Result<bool> Generator::isPlainConstruction(const mast::FunctionPtr& function, const std::string& className,
                                                  int depth, std::set<std::string>* stored) {
  if (function == nullptr || function->Body == nullptr) return true;
  if (depth > kMaxPlainConstructionDepth) return false;
  bool plain = true;
  ErrorPtr failure;
  auto visit = [&](mast::Scope* /*scope*/, const mast::NodePtr& node) -> std::pair<bool, ErrorPtr> {
    if (!plain) return {false, nullptr};
    // Types say nothing about what runs.
    if (node->KindId() != mast::NodeKind::Function && std::dynamic_pointer_cast<mast::Type>(node) != nullptr) {
      return {false, nullptr};
    }
    if (!isPlainNode(node)) {
      plain = false;
      return {false, nullptr};
    }
    if (stored != nullptr) {
      auto storedTo = [&](const mast::ExpressionPtr& target) {
        if (auto select = std::dynamic_pointer_cast<mast::ExpressionSelect>(target)) stored->insert(select->Selector);
      };
      if (auto binary = std::dynamic_pointer_cast<mast::ExpressionBinary>(node);
          binary != nullptr && binary->Operator == mast::ExpressionBinaryOperatorKind::Assign) {
        storedTo(binary->X);
      } else if (auto multiple = std::dynamic_pointer_cast<mast::StatementAssignmentMultiple>(node)) {
        for (const auto& target : multiple->X) storedTo(target);
      }
    }
    auto call = std::dynamic_pointer_cast<mast::Call>(node);
    if (call == nullptr) return {true, nullptr};
    // Only constructors and initializers are followed; any other call may
    // do anything.
    mast::FunctionPtr callee;
    std::string calleeClass;
    auto select = std::dynamic_pointer_cast<mast::ExpressionSelect>(call->Function);
    if (select != nullptr && mast::IsReservedIdentifier(select->Selector)) {
      if (isThis(select->Element)) {
        calleeClass = className;
      } else if (auto reference = std::dynamic_pointer_cast<mast::ExpressionUnary>(select->Element);
                 reference != nullptr && reference->Operator == mast::ExpressionUnaryOperatorKind::Reference) {
        // The constructor of a superclass part: &Base{}.@@constructor(...)
        auto part = std::dynamic_pointer_cast<mast::LiteralComposite>(reference->X);
        auto named = part != nullptr ? std::dynamic_pointer_cast<mast::TypeNamed>(part->Type) : nullptr;
        // A generic superclass's part (Pipe<String, Hex, HexPipe>): what its
        // constructors and initialisers store is not followed, so the
        // construction is not a plain one (its fields are all set after it).
        if (named != nullptr && named->KindId() == mast::NodeKind::TypeGenericInstance) {
          plain = false;
          return {false, nullptr};
        }
        if (named != nullptr) calleeClass = named->TypeName();
      }
      const std::string name = calleeClass.empty()
                                   ? std::string()
                                   : mast::shadowConstructorOrNonStaticInitializerName(select->Selector, calleeClass);
      if (name.empty()) {
        plain = false;
        return {false, nullptr};
      }
      mast::FunctionLookup found = Scope->GetFunctionByName(nullptr, name);
      if (found.err != nullptr) {
        failure = found.err;
        return {false, found.err};
      }
      // An initializer or constructor the model does not hold runs nothing
      // known.
      callee = found.function;
    } else {
      mast::FunctionLookup found = Scope->GetFunction(call->Function);
      if (found.err != nullptr || found.function == nullptr || !found.function->Modifier.IsConstructor()) {
        plain = false;
        return {false, nullptr};
      }
      callee = found.function;
      calleeClass = mast::PathToSymbol(callee->Name);
    }
    if (callee != nullptr) {
      auto inner = isPlainConstruction(callee, calleeClass, depth + 1, stored);
      if (!inner.ok()) {
        failure = inner.err;
        return {false, inner.err};
      }
      plain = inner.value;
    }
    return {plain, nullptr};
  };
  if (ErrorPtr err = mast::Walk(function->Body, nullptr, false, visit)) {
    // A lookup failed; a body too deep to walk is not known to be plain.
    if (failure != nullptr) return failure;
    return false;
  }
  return plain;
}

base::Result<bool> Generator::fieldReachable(const std::shared_ptr<mast::TypeStruct>& class_,
                                             const mast::Variable& field) {
  // The members of a private class cannot be named from the test class.
  if (class_->IsPrivate()) return false;
  return field.IsVisible(*Scope, *class_);
}

mast::FunctionPtr Generator::findMinimalConstructor(const std::vector<mast::FunctionPtr>& functions,
                                                    bool includePrivate) {
  std::vector<mast::FunctionPtr> ordered;
  for (const auto& f : functions) {
    if (f != nullptr) ordered.push_back(f);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const mast::FunctionPtr& a, const mast::FunctionPtr& b) { return a->Compare(b.get()) < 0; });
  mast::FunctionPtr best;
  std::size_t bestObjects = 0;
  std::size_t bestPrimitives = 0;
  for (const auto& f : ordered) {
    if (!f->Modifier.IsConstructor()) continue;
    if (!includePrivate && f->Modifier.IsPrivate()) continue;
    if (f->Parameters.empty()) return f;
    std::size_t objects = 0;
    for (const auto& p : f->Parameters) objects += isReference(p->Type) ? 1 : 0;
    const std::size_t primitives = f->Parameters.size() - objects;
    if (best == nullptr || objects < bestObjects || (objects == bestObjects && primitives < bestPrimitives)) {
      best = f;
      bestObjects = objects;
      bestPrimitives = primitives;
    }
  }
  return best;
}

bool Generator::isMethodAmbiguous(mast::Scope& scope, mast::TypeStruct& class_, const mast::Function& function) {
  bool anyReference = false;
  for (const auto& p : function.Parameters) anyReference = anyReference || isReference(p->Type);
  if (!anyReference) return false;
  // Any other function of the name counts, whatever its parameters: the
  // model may lack overloads the class has (one whose translation failed),
  // and a variable-arity one competes with a null at other arities too.
  const std::string searched = mast::SplitMangledName(function.Name);
  for (const auto& other : class_.Methods(scope)) {
    if (other == nullptr || other->Compare(&function) == 0) continue;
    if (other->Name == searched || other->Name.starts_with(searched + "!")) return true;
  }
  return false;
}

base::Result<std::vector<ExpressionPtr>> Generator::getConstructorArguments(
    const mast::Function& constructor, const std::shared_ptr<mast::TypeStruct>& class_) {
  if (class_->IsInterface()) return ErrorPtr(NewInternalError(model::errors::ErrUnexpectedInterface, class_));
  const bool ambiguous = isMethodAmbiguous(*Scope, *class_, constructor);
  std::vector<ExpressionPtr> arguments;
  for (const auto& p : constructor.Parameters) {
    if (p->Name == OuterIdentifier) continue;
    auto value = DefaultOrZeroValueLiteral(*p);
    if (value.err != nullptr) return value.err;
    ExpressionPtr argument = value.Expression;
    if (ambiguous && std::dynamic_pointer_cast<NullLiteralExpr>(argument) != nullptr) {
      // A type the test cannot name leaves the null plain.
      auto javaType = ConvertTypeToJavaType(p->Type);
      if (javaType.ok()) argument = cast(javaType.value, Null());
    }
    arguments.push_back(argument);
  }
  return arguments;
}

base::Result<ExpressionPtr> Generator::parameterValue(const std::shared_ptr<mast::TypeStruct>& /*class_*/,
                                                      const ExpressionPtr& element, const mast::Variable& parameter,
                                                      const FieldValue& fieldValue) {
  auto target = mast::ResolveReferences(*Scope, parameter.Type);
  if (!target.ok()) return target.err;
  mast::TypePtr targetType = target.value;
  switch (targetType != nullptr ? targetType->KindId() : mast::NodeKind::Nil) {
    case mast::NodeKind::TypeMap:
    case mast::NodeKind::TypeArray:
    case mast::NodeKind::TypePrimitive:
      break;
    default: {
      auto named = std::dynamic_pointer_cast<mast::TypeNamed>(mast::ResolvePointer(targetType));
      if (named == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, targetType));
      std::string name = named->TypeName();
      if (auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(named)) {
        auto generic = std::dynamic_pointer_cast<mast::TypeNamed>(mast::ResolvePointer(instance->Type));
        name = generic != nullptr ? generic->TypeName() : std::string();
      }
      const auto& boxed = JavaBoxedTypeToPrimitiveType();
      if (auto it = boxed.find(name); it != boxed.end()) targetType = it->second;
    }
  }
  if (fieldValue.Type == nullptr) return fieldValue.JavaValue;
  // Types are compared in their canonical forms: a class and a reference to
  // it are the same type.
  auto valueType = mast::Resolve(*Scope, fieldValue.Type);
  if (!valueType.ok()) return valueType.err;
  auto canonicalTarget = mast::Resolve(*Scope, targetType);
  if (!canonicalTarget.ok()) return canonicalTarget.err;
  auto assignable = mast::IsAssignable(*Scope, valueType.value, canonicalTarget.value);
  if (!assignable.ok()) return assignable.err;
  // An object is passed as built: only values are converted.
  if (assignable.value || std::dynamic_pointer_cast<mast::LiteralComposite>(fieldValue.Value) != nullptr) {
    return fieldValue.JavaValue;
  }
  // The value passes through the parameter's type: fold the conversion and
  // refuse values that do not fit.
  auto conversion = std::make_shared<mast::ExpressionCast>();
  conversion->X = fieldValue.Value;
  conversion->Type = targetType;
  auto evaluated = conversion->Evaluate(*Scope);
  if (evaluated.err != nullptr) return evaluated.err;
  if (!evaluated.problems.empty()) return model::errors::ConvertErrorsToError(evaluated.problems);
  auto literal = Literal(element, parameter.Type, fieldValue.Value);
  if (literal.err != nullptr) return literal.err;
  return literal.Expression;
}

// An array list is made empty and given its elements in order, each made
// as its own class's value: the JDK's fields are not the model's chain of
// nodes, which runs from the last element to the first. A chain that does
// not hold size elements is no list a test can make.
LiteralResult Generator::arrayListCreation(const ExpressionPtr& element, const mast::ExpressionPtr& value) {
  if (value != nullptr && isNil(value)) return {{}, Null(), {}, nullptr};
  auto peel = [](mast::ExpressionPtr e) {
    if (auto unary = std::dynamic_pointer_cast<mast::ExpressionUnary>(e);
        unary != nullptr && unary->Operator == mast::ExpressionUnaryOperatorKind::Reference) {
      return unary->X;
    }
    return e;
  };
  auto refused = [&] { return failed(NewInternalError(model::errors::ErrUnsupportedType, value)); };
  LiteralResult result;
  result.Expression = ObjectCreation(nullptr, {}, ClassOrInterface("java.util.ArrayList", {}), {});
  if (value == nullptr) return result;
  auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(peel(value));
  if (composite == nullptr) return failed(NewInternalError(model::errors::ErrMalformedData, value));
  mast::ExpressionPtr node;
  std::optional<std::int64_t> size;
  for (const auto& entry : composite->Values) {
    const auto* field = fieldValue(entry);
    if (field == nullptr) continue;
    const std::string name = mast::FunctionName(field->Field);
    if (name == "last") node = field->Value;
    if (name == "size") size = integralValue(field->Value);
  }
  if (!size || *size < 0) return refused();
  std::vector<mast::ExpressionPtr> items;
  std::set<const mast::Node*> seen;
  while (node != nullptr && !isNil(node)) {
    auto held = std::dynamic_pointer_cast<mast::LiteralComposite>(peel(node));
    if (held == nullptr || !seen.insert(held.get()).second || items.size() >= static_cast<std::size_t>(*size)) {
      return refused();
    }
    mast::ExpressionPtr item, next;
    for (const auto& entry : held->Values) {
      const auto* field = fieldValue(entry);
      if (field == nullptr) continue;
      const std::string name = mast::FunctionName(field->Field);
      if (name == "value") item = field->Value;
      if (name == "next") next = field->Value;
    }
    items.push_back(item);
    node = next;
  }
  if (items.size() != static_cast<std::size_t>(*size)) return refused();
  if (!items.empty() && element == nullptr) return refused();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    ExpressionPtr argument;
    if (*it == nullptr || isNil(*it)) {
      argument = Null();
    } else {
      auto held = std::dynamic_pointer_cast<mast::LiteralComposite>(peel(*it));
      if (held == nullptr || held->Type == nullptr) return refused();
      auto made = Literal(nullptr, held->Type, held);
      if (made.err != nullptr) return made;
      if (!made.FollowUp.empty()) return refused();
      append(result.Setup, made.Setup);
      argument = made.Expression;
    }
    result.FollowUp.push_back(WrapExpressionToStatement(callOn(element, "add", {argument})));
  }
  return result;
}

LiteralResult Generator::objectCreation(const mast::TypePtr& declaringType, const ExpressionPtr& element,
                                        const mast::ExpressionPtr& value) {
  using mast::FieldFlags;
  auto resolved = mast::ResolveGenericInstanceAndStruct(*Scope, declaringType);
  if (resolved.err != nullptr) return failed(resolved.err);
  const auto class_ = resolved.structure;
  if (class_->Name == "java/nio/charset/Charset") return standardCharset(value);
  if (class_->Name == "java/math/BigInteger") return bigIntegerCreation(value);
  if (class_->Name == "java/util/ArrayList") return arrayListCreation(element, value);
  if (class_->Name == "java/util/HashMap") return emptyHashCreation("java.util.HashMap", value);
  if (class_->Name == "java/util/HashSet") return emptyHashCreation("java.util.HashSet", value);
  // Patterns and their matchers are made by the code under test: the
  // model's fields are no state the JDK's classes let a test set, and an
  // input's pattern text need not even compile.
  if (class_->Name == "java/util/regex/Pattern" || class_->Name == "java/util/regex/Matcher") {
    if (value != nullptr && isNil(value)) return {{}, Null(), {}, nullptr};
    return failed(NewInternalError(model::errors::ErrUnsupportedType, value));
  }
  // A random source holds a seed the model does not: a new one is no value
  // a test could give or expect (two sources are never equal field by
  // field).
  if (class_->Name == "java/util/Random" || class_->Name == "java/security/SecureRandom" ||
      class_->Name == "java/util/concurrent/ThreadLocalRandom") {
    if (value != nullptr && isNil(value)) return {{}, Null(), {}, nullptr};
    return failed(NewInternalError(model::errors::ErrUnsupportedType, value));
  }
  // A bit set held in a field is made as any other: empty, then its bits.
  if (class_->Name == "java/util/BitSet") {
    if (value != nullptr && isNil(value)) return {{}, Null(), {}, nullptr};
    return bitSetCreation(element, std::dynamic_pointer_cast<mast::LiteralComposite>(value));
  }
  // A builder held in a field is made with its text: the JDK's class has no
  // field of the model's to set.
  if (class_->Name == "java/lang/StringBuilder") {
    if (value != nullptr && isNil(value)) return {{}, Null(), {}, nullptr};
    return stringBuilderCreation(std::dynamic_pointer_cast<mast::LiteralComposite>(value));
  }
  if (class_->Name == "java/nio/ByteBuffer") {
    if (value != nullptr && isNil(value)) return {{}, Null(), {}, nullptr};
    return byteBufferCreation(element, class_, std::dynamic_pointer_cast<mast::LiteralComposite>(value));
  }
  if (class_->Name == "java/security/MessageDigest") {
    if (value != nullptr && isNil(value)) return {{}, Null(), {}, nullptr};
    std::string name = "MD5";
    LiteralResult fed;
    if (auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value)) {
      for (const auto& entry : composite->Values) {
        const auto* field = fieldValue(entry);
        if (field == nullptr || isNil(field->Value)) continue;
        // The bytes fed since the digest was new or last finished: the
        // digest is made and fed them (none still leaves it in progress).
        if (field->Field == "fed") {
          auto declared = class_->Field(*Scope, "fed");
          if (declared == nullptr || element == nullptr) {
            return failed(NewInternalError(model::errors::ErrMalformedData, value));
          }
          fed = ArrayCreation(declared->Type, field->Value, "fedItem");
          if (fed.err != nullptr) return fed;
          continue;
        }
        if (field->Field != "algorithm") continue;
        const auto* text = firstStringText(field->Value);
        // A name the model would not have made is no digest the test can
        // make either.
        if (text == nullptr || !knownDigestName(text->Value)) {
          return failed(NewInternalError(model::errors::ErrMalformedData, value));
        }
        name = text->Value;
      }
    }
    AddThrows("java.security.NoSuchAlgorithmException");
    LiteralResult made{
        {},
        MethodCall(Identifier("java.security.MessageDigest"), SimpleName("getInstance"), {}, {StringLiteral(name)}),
        {},
        nullptr};
    if (fed.Expression != nullptr) {
      made.FollowUp = std::move(fed.Setup);
      made.FollowUp.push_back(WrapExpressionToStatement(callOn(element, "update", {fed.Expression})));
    }
    return made;
  }
  // A key spec is made from its bytes and algorithm name (the model's
  // never holds an empty key or a null name).
  if (class_->Name == "javax/crypto/spec/SecretKeySpec") {
    if (value != nullptr && isNil(value)) return {{}, Null(), {}, nullptr};
    LiteralResult key;
    const mast::Literal* name = nullptr;
    if (auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value)) {
      for (const auto& entry : composite->Values) {
        const auto* field = fieldValue(entry);
        if (field == nullptr || isNil(field->Value)) continue;
        if (field->Field == "key") {
          auto declared = class_->Field(*Scope, "key");
          if (declared == nullptr) return failed(NewInternalError(model::errors::ErrMalformedData, value));
          key = ArrayCreation(declared->Type, field->Value, "keyItem");
          if (key.err != nullptr) return key;
        } else if (field->Field == "algorithm") {
          name = firstStringText(field->Value);
        }
      }
    }
    if (key.Expression == nullptr || name == nullptr) {
      return failed(NewInternalError(model::errors::ErrMalformedData, value));
    }
    return {std::move(key.Setup), secretKeySpecOf(key.Expression, name->Value), {}, nullptr};
  }
  // A MAC is made through the JDK's factory, initialized with a key of its
  // bytes where the model's has one, then fed the bytes it holds.
  if (class_->Name == "javax/crypto/Mac") {
    if (value != nullptr && isNil(value)) return {{}, Null(), {}, nullptr};
    std::string name = "HmacMD5";
    LiteralResult key;
    LiteralResult fed;
    if (auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value)) {
      for (const auto& entry : composite->Values) {
        const auto* field = fieldValue(entry);
        if (field == nullptr || isNil(field->Value)) continue;
        if (field->Field == "key" || field->Field == "fed") {
          auto declared = class_->Field(*Scope, field->Field);
          if (declared == nullptr || element == nullptr) {
            return failed(NewInternalError(model::errors::ErrMalformedData, value));
          }
          auto& made = field->Field == "key" ? key : fed;
          made = ArrayCreation(declared->Type, field->Value, field->Field + "Item");
          if (made.err != nullptr) return made;
          continue;
        }
        if (field->Field != "algorithm") continue;
        const auto* text = firstStringText(field->Value);
        if (text == nullptr || !knownMacName(text->Value)) {
          return failed(NewInternalError(model::errors::ErrMalformedData, value));
        }
        name = text->Value;
      }
    }
    // Bytes fed to a MAC that has no key: no MAC the JDK makes is so.
    if (key.Expression == nullptr && fed.Expression != nullptr) {
      return failed(NewInternalError(model::errors::ErrMalformedData, value));
    }
    AddThrows("java.security.NoSuchAlgorithmException");
    LiteralResult made{{},
                       MethodCall(Identifier("javax.crypto.Mac"), SimpleName("getInstance"), {}, {StringLiteral(name)}),
                       {},
                       nullptr};
    if (key.Expression != nullptr) {
      AddThrows("java.security.InvalidKeyException");
      made.FollowUp = std::move(key.Setup);
      made.FollowUp.push_back(
          WrapExpressionToStatement(callOn(element, "init", {secretKeySpecOf(key.Expression, name)})));
    }
    if (fed.Expression != nullptr) {
      for (auto& statement : fed.Setup) made.FollowUp.push_back(std::move(statement));
      made.FollowUp.push_back(WrapExpressionToStatement(callOn(element, "update", {fed.Expression})));
    }
    return made;
  }
  if (class_->IsInterface() && (value == nullptr || isNil(value))) return {{}, Null(), {}, nullptr};
  if (class_->IsInterface() || class_->IsAbstract()) {
    if (value != nullptr && isNil(value)) return {{}, Null(), {}, nullptr};
    // An object of a concrete subclass is made as that class.
    auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
    if (composite != nullptr && composite->Type != nullptr) {
      auto own = mast::ResolveGenericInstanceAndStruct(*Scope, composite->Type);
      if (own.err == nullptr && own.structure != nullptr && !own.structure->IsAbstract() &&
          !own.structure->IsInterface() && own.structure->Name != class_->Name) {
        return objectCreation(composite->Type, element, value);
      }
    }
    // No constructor of the class can run on its own, and a mock would not
    // hold the state the path gives the object.
    const auto& refused = class_->IsInterface() ? model::errors::ErrObjectCreationOnInterface
                                                : model::errors::ErrObjectCreationOnAbstractClass;
    return failed(
        base::WrapError(refused->Message() + ": " + ConvertPackagePathToJavaPackagePath(class_->Name), refused));
  }
  mast::ExpressionPtr objectValue = value;
  if (resolved.instance != nullptr && value != nullptr) {
    auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
    if (composite == nullptr) return failed(NewInternalError(model::errors::ErrNotALiteralComposite, value));
    auto retyped = std::make_shared<mast::LiteralComposite>();
    retyped->Type = resolved.instance->Type;
    retyped->Values = composite->Values;
    objectValue = retyped;
  }
  auto javaType = ConvertTypeToJavaType(declaringType);
  if (!javaType.ok()) return failed(javaType.err);
  auto classType = std::dynamic_pointer_cast<ClassOrInterfaceType>(javaType.value);
  if (classType == nullptr) return failed(NewInternalError(model::errors::ErrNotAClassOrInterfaceType));

  LiteralResult result;
  auto outer = outerClassValue(class_, objectValue);
  if (outer.err != nullptr) return failed(outer.err);
  std::shared_ptr<ObjectCreationExpr> creation;
  if (!outer.Name.empty()) {
    auto declared = VariableDeclarationWithAssignment(outer.Type, outer.Name, outer.Value);
    if (declared.err != nullptr) return failed(declared.err);
    result.Setup = std::move(declared.Statements);
    creation = ObjectCreation(Identifier(outer.Name), {}, ClassOrInterface(mast::FunctionName(class_->Name), {}), {});
  } else {
    creation = ObjectCreation(nullptr, {}, classType, {});
  }
  result.Expression = creation;
  // A private class cannot be named in the test: it is made reflectively and
  // its fields are set reflectively.
  const bool hidden = class_->IsPrivate();

  // The class's own constructors, when nothing chosen passes arguments: the
  // minimal visible one with default arguments, else a private one through
  // reflection.
  auto fallback = [&]() -> ErrorPtr {
    auto functions = Scope->GetFunctionsByNameWithoutMangling(class_, mast::FunctionName(class_->Name));
    if (!functions.ok()) return functions.err;
    if (functions.value.empty()) return NewInternalError(model::errors::ErrNoSupportedConstructor, class_);
    auto constructor = hidden ? nullptr : findMinimalConstructor(functions.value, false);
    if (constructor != nullptr) {
      auto arguments = getConstructorArguments(*constructor, class_);
      if (!arguments.ok()) return arguments.err;
      creation->Arguments = std::move(arguments.value);
      return nullptr;
    }
    if (!ProjectConfiguration->AllowReflectionForFields) {
      return NewInternalError(model::errors::ErrTestGenerationNoSetterAndReflectionDisabled, class_);
    }
    constructor = findMinimalConstructor(functions.value, true);
    if (constructor == nullptr) return NewInternalError(model::errors::ErrNoSupportedConstructor, class_);
    auto made = reflectionConstructor(class_, *constructor, outer.Name.empty() ? nullptr : Identifier(outer.Name));
    if (made.err != nullptr) return made.err;
    append(result.Setup, made.Setup);
    result.Expression = made.Expression;
    return nullptr;
  };

  if (objectValue == nullptr) {
    // A plain creation; a class whose constructors all take arguments gets
    // default ones, and one without known constructors none.
    auto functions = Scope->GetFunctionsByNameWithoutMangling(class_, mast::FunctionName(class_->Name));
    if (!functions.ok()) return failed(functions.err);
    if (functions.value.empty() && !hidden) return result;
    if (ErrorPtr err = fallback()) return failed(err);
    return result;
  }

  auto analysis = GetterSetter->AnalyzeTypeStruct(class_);
  if (!analysis.ok()) return failed(analysis.err);
  const auto& a = *analysis.value;
  auto values = assignFieldValues(declaringType, element, objectValue);
  if (values.err != nullptr) return failed(values.err);
  FieldValues& withZeroValues = values.WithZeroValues;
  FieldValues& notDefault = values.NotDefault;

  FieldFlags memberSetState;
  FieldFlags undeterminedMemberValues;
  std::vector<mast::SetterCallPtr> chosen;
  // The constructor under test builds its own expected object when all it
  // stores is known.
  if (!hidden && SymbolFunction != nullptr && SymbolFunction->Modifier.IsConstructor() &&
      mast::PathToSymbol(SymbolFunction->Name) == class_->Name) {
    for (const auto& call : a.AnalyzedMethods) {
      if (call->Function == nullptr || call->Function->Compare(SymbolFunction.get()) != 0) continue;
      bool unknown = false;
      for (const auto& [member, memberValue] : call->MemberToValue) {
        unknown = unknown || memberValue.Kind == mast::MemberValueKindUnknown;
      }
      if (unknown) break;
      chosen.push_back(call);
      for (const auto& [member, memberValue] : call->MemberToValue) {
        const auto* fv = withZeroValues.Find(member.get());
        if (fv == nullptr) continue;
        auto can = call->CanSetFieldToValue(*Scope, member.get(), (*fv)->Value);
        if (!can.ok()) return failed(can.err);
        if (can.value) memberSetState[member.get()] = true;
      }
      break;
    }
  }
  mast::FieldExpressions allValues;
  for (const auto& [field, fv] : withZeroValues) allValues[field.get()] = fv->Value;
  if (chosen.empty() && !hidden) {
    auto constructors = a.SettersForMembers(*Scope, &allValues, nullptr, memberSetState, undeterminedMemberValues,
                                            mast::SettersFilterConstructors);
    if (!constructors.ok()) return failed(constructors.err);
    chosen = std::move(constructors.value);
  }
  mast::FieldExpressions memberValues;
  mast::FieldExpressions memberZeroValues;
  for (const auto& [field, fv] : withZeroValues) {
    (notDefault.Find(field.get()) != nullptr ? memberValues : memberZeroValues)[field.get()] = fv->Value;
  }
  // Fields a chosen constructor leaves undetermined are set explicitly.
  for (const auto& field : a.VariableIndex) {
    if (!flagged(undeterminedMemberValues, field.get())) continue;
    const auto* fv = withZeroValues.Find(field.get());
    if (fv == nullptr) return failed(NewInternalError(model::errors::ErrTestGenerationFieldValueUndefined, field));
    memberValues[field.get()] = (*fv)->Value;
    notDefault.Set(field, *fv);
  }
  if (!hidden) {
    auto setters = a.SettersForMembers(*Scope, &memberValues, &memberZeroValues, memberSetState,
                                       undeterminedMemberValues, mast::SettersFilterMethods);
    if (!setters.ok()) return failed(setters.err);
    chosen.insert(chosen.end(), setters.value.begin(), setters.value.end());
  }

  // The calls chosen so far give the object its state only when they can
  // neither throw nor store what the analysis does not see, and when every
  // final field gets its value from them; otherwise the object is made
  // without running a constructor and its fields are set directly.
  ConstructionStores stores;
  auto allocate = constructionNeedsAllocation(class_, chosen, notDefault, memberSetState, undeterminedMemberValues,
                                              outer.Name.empty() ? nullptr : Identifier(outer.Name), stores);
  if (!allocate.ok()) return failed(allocate.err);
  if (allocate.value) return allocationWithoutConstructor(class_, element, withZeroValues, a);

  // Reflection variables declared so far; a field reached through one is
  // declared before its first use.
  std::set<std::string> declaredReflection;
  auto declareReflectionFor = [&](const FieldValue& fv, const mast::VariablePtr& field,
                                  std::vector<StatementPtr>& to) -> ErrorPtr {
    if (fv.ReflectionFieldName.empty() || !declaredReflection.insert(fv.ReflectionFieldName).second) return nullptr;
    auto declaration = reflectionFieldDeclaration(fv.Parent != nullptr ? fv.Parent : class_, *field,
                                                  fv.ReflectionFieldName, nullptr);
    if (declaration.err != nullptr) return declaration.err;
    append(to, declaration.Statements);
    return nullptr;
  };

  bool constructorArguments = false;
  for (const auto& call : chosen) {
    const auto& function = *call->Function;
    std::vector<ExpressionPtr> arguments;
    std::vector<mast::TypePtr> parameterTypes;
    std::vector<StatementPtr> nested;
    for (const auto& parameter : function.Parameters) {
      if (parameter->Name == OuterIdentifier) continue;
      const FieldValue* match = nullptr;
      mast::VariablePtr matchField;
      for (const auto& [member, memberValue] : call->MemberToValue) {
        if (memberValue.Kind != mast::MemberValueKindParameter) continue;
        if (memberValue.Parameter == nullptr) {
          return failed(NewInternalError(model::errors::ErrUnsupportedType, memberValue.Value));
        }
        if (memberValue.Parameter->Compare(parameter.get()) != 0) continue;
        if (flagged(undeterminedMemberValues, member.get())) continue;
        const auto* fv = notDefault.Find(member.get());
        if (fv == nullptr) continue;
        match = fv->get();
        matchField = member;
        break;
      }
      ExpressionPtr argument;
      if (match != nullptr) {
        auto passed = parameterValue(class_, element, *parameter, *match);
        if (!passed.ok()) return failed(passed.err);
        argument = passed.value;
        append(result.Setup, match->SetupStatements);
        if (!match->NestedStatements.empty()) {
          if (ErrorPtr err = declareReflectionFor(*match, matchField, nested)) return failed(err);
        }
        append(nested, match->NestedStatements);
      } else {
        auto zero = DefaultOrZeroValueLiteral(*parameter);
        if (zero.err != nullptr) return failed(zero.err);
        argument = zero.Expression;
      }
      arguments.push_back(argument);
      parameterTypes.push_back(parameter->Type);
    }
    if (isMethodAmbiguous(*Scope, *class_, function)) {
      for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (std::dynamic_pointer_cast<NullLiteralExpr>(arguments[i]) == nullptr) continue;
        auto t = ConvertTypeToJavaType(parameterTypes[i]);
        if (t.ok()) arguments[i] = cast(t.value, Null());
      }
    }
    if (function.Modifier.IsConstructor()) {
      creation->Arguments = arguments;
      constructorArguments = !arguments.empty();
    } else {
      result.FollowUp.push_back(WrapExpressionToStatement(
          callOn(element, mast::FunctionName(mast::SplitMangledName(function.Name)), arguments)));
    }
    append(result.FollowUp, nested);
  }

  if (!constructorArguments) {
    if (ErrorPtr err = fallback()) return failed(err);
  }

  // The remaining fields in name order, after every setter call.
  mast::FieldSet shadowed;
  for (const auto& call : chosen) {
    for (const auto& field : call->ShadowedFields) shadowed.Add(field);
  }
  std::vector<mast::VariablePtr> candidates = a.FieldsWithoutASetter();
  for (const auto& field : a.FieldsNotAbleToSet(memberSetState, undeterminedMemberValues)) candidates.push_back(field);
  std::stable_sort(candidates.begin(), candidates.end(), [](const mast::VariablePtr& x, const mast::VariablePtr& y) {
    return mast::FunctionName(x->Name) < mast::FunctionName(y->Name);
  });
  for (const auto& field : candidates) {
    // A final field keeps what its initialiser or the constructor stored,
    // unless the constructor left it undetermined, or the construction that
    // runs (kept for an enclosing instance or a superclass) stores it
    // without the chosen calls giving it its wanted value: then it is set
    // through reflection, which Java allows for final instance fields.
    const bool storedByConstruction = (stores.Unknown || stores.Fields.contains(field->Name)) &&
                                      !flagged(memberSetState, field.get());
    const bool finalSetAfterConstruction =
        field->IsFinal() && !field->IsStatic() && ProjectConfiguration->AllowReflectionForFields &&
        ((field->DefaultValue == nullptr && flagged(undeterminedMemberValues, field.get())) || storedByConstruction);
    if (field->IsFinal() && !finalSetAfterConstruction) continue;
    const FieldValuePtr* fv = notDefault.Find(field.get());
    // A field the construction changed is set back, even to the JVM's
    // default (`private int max = 20;` wanted as 0).
    if (fv == nullptr && (stores.Unknown || stores.Fields.contains(field->Name))) {
      if (const auto* mentioned = withZeroValues.Find(field.get())) fv = &notDefault.Set(field, *mentioned);
    }
    if (shadowed.Has(field.get()) || flagged(undeterminedMemberValues, field.get())) {
      if (fv == nullptr) {
        const auto* mentioned = withZeroValues.Find(field.get());
        if (mentioned == nullptr) {
          return failed(NewInternalError(model::errors::ErrTestGenerationFieldValueUndefined, field));
        }
        fv = &notDefault.Set(field, *mentioned);
      }
    }
    if (fv == nullptr) continue;
    if (ErrorPtr err = assignFieldAfterCreation(class_, element, a, field, **fv, finalSetAfterConstruction,
                                                declaredReflection, result.FollowUp)) {
      return failed(err);
    }
  }
  return result;
}

base::Result<bool> Generator::constructionNeedsAllocation(const std::shared_ptr<mast::TypeStruct>& class_,
                                                          const std::vector<mast::SetterCallPtr>& chosen,
                                                          const FieldValues& notDefault,
                                                          const mast::FieldFlags& memberSetState,
                                                          const mast::FieldFlags& undeterminedMemberValues,
                                                          const ExpressionPtr& outer, ConstructionStores& stores) {
  // The functions that will run: the chosen calls and, when none of them is
  // a constructor taking arguments, the minimal constructor.
  std::vector<mast::FunctionPtr> run;
  bool constructorWithArguments = false;
  for (const auto& call : chosen) {
    run.push_back(call->Function);
    if (!call->Function->Modifier.IsConstructor()) continue;
    for (const auto& p : call->Function->Parameters) {
      constructorWithArguments = constructorWithArguments || p->Name != OuterIdentifier;
    }
  }
  ErrorPtr runFailure;
  if (!constructorWithArguments) {
    auto functions = Scope->GetFunctionsByNameWithoutMangling(class_, mast::FunctionName(class_->Name));
    if (functions.ok()) {
      auto constructor = class_->IsPrivate() ? nullptr : findMinimalConstructor(functions.value, false);
      if (constructor == nullptr) constructor = findMinimalConstructor(functions.value, true);
      if (constructor != nullptr) run.push_back(constructor);
    } else {
      runFailure = functions.err;
    }
  }
  bool plainRun = true;
  for (const auto& function : run) {
    if (runFailure != nullptr || !plainRun) break;
    auto plain = isPlainConstruction(function, class_->Name, 0, &stores.Fields);
    if (!plain.ok()) runFailure = plain.err;
    plainRun = plain.ok() && plain.value;
  }
  // The runtime's own classes are made as the model knows them.
  if (isRuntimeClass(class_->Name)) {
    stores.Fields.clear();
  } else {
    stores.Unknown = runFailure != nullptr || !plainRun;
  }

  // Objects that need their enclosing instance or a subclass, and the
  // runtime's own classes, keep their constructors; setting fields without
  // one needs reflection.
  if (outer != nullptr || class_->IsAbstract() || isRuntimeClass(class_->Name) ||
      !ProjectConfiguration->AllowReflectionForFields) {
    return false;
  }
  for (const auto& field : class_->Fields(*Scope)) {
    if (field != nullptr && field->Name == OuterIdentifier) return false;
  }
  for (const auto& [field, fv] : notDefault) {
    if (field->IsFinal() && !field->IsStatic() && field->DefaultValue == nullptr &&
        !flagged(memberSetState, field.get()) && !flagged(undeterminedMemberValues, field.get())) {
      return true;
    }
  }
  if (runFailure != nullptr) return runFailure;
  return !plainRun;
}

ErrorPtr Generator::assignFieldAfterCreation(const std::shared_ptr<mast::TypeStruct>& class_,
                                             const ExpressionPtr& element,
                                             const mast::GetterSetterAnalysisOfStruct& analysis,
                                             const mast::VariablePtr& field, const FieldValue& v, bool byReflection,
                                             std::set<std::string>& declaredReflection,
                                             std::vector<StatementPtr>& followUp) {
  const auto& parent = v.Parent != nullptr ? v.Parent : class_;
  append(followUp, v.SetupStatements);
  auto visible = fieldReachable(parent, *field);
  if (!visible.ok()) return visible.err;
  if (visible.value && !byReflection) {
    ExpressionPtr target = element;
    auto occurrence = analysis.FieldNameOccurrence.find(field->Name);
    if (occurrence != analysis.FieldNameOccurrence.end() && occurrence->second > 1 && parent != class_) {
      // A field hidden by one of the same name is reached through its own
      // class.
      auto parentType = ConvertTypeToJavaType(parent);
      if (!parentType.ok()) return parentType.err;
      target = cast(parentType.value, element);
    }
    followUp.push_back(
        WrapExpressionToStatement(assign(fieldAccess(target, mast::FunctionName(field->Name)), v.JavaValue)));
  } else if (ProjectConfiguration->AllowReflectionForFields) {
    const std::string name = v.ReflectionFieldName.empty() ? reflectionFieldName(mast::FunctionName(field->Name))
                                                           : v.ReflectionFieldName;
    if (declaredReflection.insert(name).second) {
      auto set = reflectionField(parent, element, *field, name, v.JavaValue);
      if (set.err != nullptr) return set.err;
      append(followUp, set.Statements);
    } else {
      followUp.push_back(WrapExpressionToStatement(callOn(Identifier(name), "set", {element, v.JavaValue})));
    }
  } else {
    return NewInternalError(model::errors::ErrTestGenerationNoSetterAndReflectionDisabled, field);
  }
  append(followUp, v.NestedStatements);
  return nullptr;
}

LiteralResult Generator::allocationWithoutConstructor(const std::shared_ptr<mast::TypeStruct>& class_,
                                                      const ExpressionPtr& element, const FieldValues& withZeroValues,
                                                      const mast::GetterSetterAnalysisOfStruct& analysis) {
  LiteralResult result;
  auto classObject = classExpression(class_);
  if (!classObject.ok()) return failed(classObject.err);
  result.Expression = callOn(Identifier("org.objenesis.ObjenesisHelper"), "newInstance", {classObject.value});
  // Every field the JVM does not already give its value, in name order.
  std::vector<std::pair<mast::VariablePtr, FieldValuePtr>> fields;
  for (const auto& [field, fv] : withZeroValues) {
    if (field->IsStatic() || std::dynamic_pointer_cast<NullLiteralExpr>(fv->JavaValue) != nullptr) continue;
    auto declared = mast::ResolveWithPointers(*Scope, field->Type);
    // A string field starts as null, never as the empty string.
    auto primitive = declared.ok() ? std::dynamic_pointer_cast<mast::TypePrimitive>(declared.value) : nullptr;
    if (primitive != nullptr && primitive->Kind != mast::TypePrimitiveKind::String) {
      auto zero = mast::IsZeroValue(*Scope, primitive, fv->Value);
      if (zero.ok() && zero.value) continue;
    }
    fields.emplace_back(field, fv);
  }
  std::stable_sort(fields.begin(), fields.end(), [](const auto& x, const auto& y) {
    return mast::FunctionName(x.first->Name) < mast::FunctionName(y.first->Name);
  });
  std::set<std::string> declaredReflection;
  for (const auto& [field, fv] : fields) {
    if (ErrorPtr err = assignFieldAfterCreation(class_, element, analysis, field, *fv, field->IsFinal(),
                                                declaredReflection, result.FollowUp)) {
      return failed(err);
    }
  }
  return result;
}

}  // namespace quillmark::language::java::ast
