// Library stubs: model types of a dependency library as Java sources with
// stub bodies.
#include "language/java/symbol/loading/stub.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "language/java/ast/names.h"
#include "log/log.h"
#include "model/ast/names.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {

using base::ErrorPtr;
using model::errors::NewInternalError;

namespace {

// The members whose stubs ask for the real library code, by declaring class.
// A member named like the class's simple name is a constructor. The
// java.time names are listed under the classes that declare them in the
// JDK's sources (LocalDate, LocalDateTime, DateTimeFormatter and its nested
// ClassicFormat).
struct PartialPathGroup {
  // A nested class follows its outer class after "//", as in
  // "java/time/format/DateTimeFormatter//ClassicFormat". allowedPartialPaths joins this path and a
  // member with one more "//".
  std::string_view classPath;
  std::string_view members;  // separated by single blanks
};
// Members are listed without parameters, so one word covers all overloads of that name. The words
// end up in a set, so neither their order nor a repeated word changes the result. A constructor
// example: "LinkedHashSet" under "java/util/LinkedHashSet" gives the path
// "java/util/LinkedHashSet//LinkedHashSet", the same string that noArgumentConstructor builds for
// its lookup.
constexpr PartialPathGroup partialPathTable[] = {
    {"java/math/BigDecimal",
     "abs add BigDecimal byteValueExact check compareTo divideAndRemainder divideToIntegralValue divide doubleValue "
     "equals floatValue hashCode intValueExact intValue longValueExact longValue max min movePointLeft movePointRight "
     "multiply negate plus pow precision remainder round scaleByPowerOfTen scale setScale shortValueExact signum "
     "stripTrailingZeros subtract toBigIntegerExact toBigInteger toEngineeringString toPlainString toString ulp "
     "unscaledValue valueOf"},
    {"java/math/BigInteger",
     "abs add andNot and BigInteger bitCount bitLength byteValueExact clearBit compareTo divideAndRemainder divide "
     "doubleValue equals flipBit floatValue gcd getLowestSetBit hashCode intValueExact intValue isProbablePrime "
     "longValueExact longValue max min modInverse modPow mod multiply negate nextProbablePrime not or pow "
     "probablePrime remainder setBit shiftLeft shiftRight shortValueExact signum subtract testBit toByteArray "
     "toString valueOf xor"},
    {"java/text/ParseException", "getErrorOffset ParseException"},
    {"java/time/format/DateTimeFormatter",
     "formatTo format getDecimalStyle getLocale getResolverStyle ofLocalizedDateTime ofLocalizedDate "
     "ofLocalizedTime ofPattern toString withChronology withDecimalStyle withLocale withResolverFields "
     "withResolverStyle withZone"},
    {"java/time/format/DateTimeFormatter//ClassicFormat", "ClassicFormat format parseObject"},
    {"java/time/LocalDate",
     "atStartOfDay atTime compareTo equals format from getChronology getDayOfMonth getDayOfWeek getDayOfYear getLong "
     "getMonth getMonthValue get getYear hashCode isAfter isBefore isEqual isLeapYear isSupported lengthOfMonth "
     "lengthOfYear minusDays minusMonths minus minusWeeks minusYears now ofEpochDay ofInstant of ofYearDay parse "
     "plusDays plusMonths plus plusWeeks plusYears range toEpochDay toString until withDayOfMonth withDayOfYear "
     "withMonth with withYear"},
    {"java/time/LocalDateTime",
     "atOffset atZone compareTo equals format from getDayOfMonth getDayOfWeek getDayOfYear getHour getLong getMinute "
     "getMonth getMonthValue getNano getSecond get getYear hashCode isAfter isBefore isEqual isSupported minusDays "
     "minusHours minusMinutes minusMonths minusNanos minusSeconds minus minusWeeks minusYears now ofEpochSecond "
     "ofInstant of parse plusDays plusHours plusMinutes plusMonths plusNanos plusSeconds plus plusWeeks plusYears "
     "range toLocalDate toLocalTime toString truncatedTo until withDayOfMonth withDayOfYear withHour withMinute "
     "withMonth withNano withSecond with withYear"},
    {"java/util/ArrayDeque",
     "addFirst addLast add ArrayDeque characteristics clear clone contains estimateSize forEachRemaining hasNext "
     "isEmpty offerFirst offerLast offer push removeFirstOccurrence removeLastOccurrence remove size toArray "
     "tryAdvance trySplit"},
    {"java/util/EnumMap",
     "clear clone containsKey contains containsValue EnumMap equals hashCode hasNext putAll remove size toArray "
     "toString"},
    {"java/util/HashMap",
     "characteristics clear clone containsKey contains containsValue equals estimateSize forEachRemaining forEach "
     "hashCode HashMap hasNext isEmpty putAll remove replaceAll replace size spliterator toString tryAdvance "
     "trySplit"},
    {"java/util/HashSet", "add clear clone contains HashSet isEmpty remove size"},
    {"java/util/Hashtable",
     "add clear clone containsKey contains containsValue Entry equals forEach hashCode Hashtable hasMoreElements "
     "hasNext isEmpty putAll rehash remove replaceAll replace size toString"},
    {"java/util/IdentityHashMap",
     "addAll add characteristics clear clone containsAll containsKey contains containsValue equals estimateSize "
     "forEachRemaining forEach hashCode hasNext IdentityHashMap isEmpty nextIndex putAll removeAll remove "
     "replaceAll retainAll size toArray toString tryAdvance trySplit"},
    {"java/util/LinkedHashMap",
     "clear contains containsValue forEach hasNext LinkedHashMap removeEldestEntry remove replaceAll size"},
    {"java/util/LinkedHashSet", "LinkedHashSet"},
    {"java/util/LinkedList",
     "addAll addFirst addLast add characteristics clear clone contains estimateSize forEachRemaining hasNext "
     "hasPrevious indexOf lastIndexOf LinkedList nextIndex offerFirst offerLast offer previousIndex push "
     "removeFirstOccurrence removeLastOccurrence remove size toArray tryAdvance"},
    {"java/util/PriorityQueue",
     "add characteristics clear contains estimateSize forEachRemaining hasNext offer PriorityQueue remove size "
     "toArray tryAdvance trySplit"},
    {"java/util/Properties",
     "addAll add clear containsAll contains equals getProperty hasNext isEmpty LineReader list loadFromXML load "
     "Properties removeAll remove retainAll save setProperty size storeToXML store"},
    {"java/util/regex/Matcher",
     "appendReplacement appendTail end find groupCount group hasAnchoringBounds hasTransparentBounds hitEnd "
     "lookingAt matches pattern quoteReplacement regionEnd regionStart region replaceAll replaceFirst requireEnd "
     "reset start toString useAnchoringBounds usePattern useTransparentBounds"},
    {"java/util/regex/Pattern", "compile flags matcher matches pattern quote split toString"},
    {"java/util/regex/PatternSyntaxException", "getDescription getIndex getMessage getPattern PatternSyntaxException"},
    {"java/util/StringTokenizer",
     "addAll add countTokens hasMoreElements hasMoreTokens nextElement nextToken removeRange size StringTokenizer"},
    {"java/util/TreeMap",
     "characteristics clear clone containsKey contains containsValue equals estimateSize forEachRemaining forEach "
     "hashCode hasNext isEmpty putAll remove replaceAll replace size toString TreeMap tryAdvance trySplit"},
    {"java/util/TreeSet", "addAll add clear clone contains isEmpty remove size TreeSet"},
    {"java/util/Vector",
     "addAll addElement add capacity characteristics clear clone containsAll contains copyInto ensureCapacity equals "
     "estimateSize forEachRemaining forEach hashCode hasNext hasPrevious indexOf insertElementAt isEmpty lastIndexOf "
     "nextIndex previousIndex removeAllElements removeAll removeElementAt removeElement removeIf removeRange remove "
     "replaceAll retainAll setElementAt setSize size sort toArray toString trimToSize tryAdvance Vector"},
    {"java/util/WeakHashMap",
     "characteristics clear containsKey contains containsValue equals estimateSize forEachRemaining forEach hashCode "
     "hasNext isEmpty putAll remove replaceAll size toArray toString tryAdvance trySplit WeakHashMap"},
    {"org/slf4j/helpers/BasicMarkerFactory", "BasicMarkerFactory exists"},
    {"org/slf4j/simple/SimpleLoggerFactory", "SimpleLoggerFactory"},
    {"org/apache/commons/lang3/StringUtils", "trim"},
};

// quillmarkCall writes this simple name straight into the stub without recording it in UsedTypes,
// so the import loop in Stub does not see it.
constexpr std::string_view quillmarkClass = "Quillmark";
// Compared with model type names to leave out the superclass and the type parameter bound that
// Java implies anyway.
constexpr std::string_view javaLangObject = "java/lang/Object";

// Each search resumes where the last piece was cut out, so pieces that directly follow each other
// all go: "a@@@@b" becomes "a@@b" and then "ab". The text to remove must not be empty, since an
// empty one is found at every position and the loop would not end.
std::string removeAll(std::string s, std::string_view what) {
  for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
  return s;
}

std::shared_ptr<jast::SimpleName> simpleName(std::string identifier) {
  auto n = std::make_shared<jast::SimpleName>();
  n->Identifier = std::move(identifier);
  return n;
}

// The complete dotted name is kept as the identifier of a single SimpleName; no scope chain is
// built for the package part.
std::shared_ptr<jast::ClassOrInterfaceType> classType(std::string dottedName) {
  auto t = std::make_shared<jast::ClassOrInterfaceType>();
  t->Name = simpleName(std::move(dottedName));
  return t;
}

// Quillmark.<method>() as an expression.
std::shared_ptr<jast::MethodCallExpr> quillmarkCall(std::string method) {
  auto scope = std::make_shared<jast::NameExpr>();
  scope->Name = simpleName(std::string(quillmarkClass));
  auto call = std::make_shared<jast::MethodCallExpr>();
  call->Scope = scope;
  call->Name = simpleName(std::move(method));
  return call;
}

// The body statement of a stub: the partial-path marker for listed members,
// else the unsupported marker.
jast::StatementPtr markerStatement(std::string_view qualifiedName) {
  auto statement = std::make_shared<jast::ExpressionStmt>();
  // The lookup needs the name without mangling suffix, because the set holds plain paths:
  // "java/util/HashMap//size" is listed and gives evaluatePartialPath, while a name that still
  // carried "!" and a hash would fall through to unsupported. The set's transparent comparison
  // lets count take the string_view without building a string.
  statement->Expression = quillmarkCall(allowedPartialPaths().count(qualifiedName) != 0 ? "evaluatePartialPath"
                                                                                        : "unsupported");
  return statement;
}

// The text after the last "/".
std::string lastElement(std::string_view name) { return mast::FunctionName(name); }

// An enum companion inherits exactly one type: "java/lang/Enum", maybe
// behind a pointer.
bool isEnumCompanion(const mast::TypeStruct& s) {
  // Checked first, because the next line reads Inherits[0]. A class with no parent or with several
  // is not a companion.
  if (s.Inherits.size() != 1) return false;
  auto reference = std::dynamic_pointer_cast<mast::TypeReference>(mast::ResolvePointer(s.Inherits[0]));
  return reference != nullptr && reference->Name == "java/lang/Enum";
}

// The constructor without parameters that a stub adds to the type typeName.
std::shared_ptr<jast::ConstructorDeclaration> noArgumentConstructor(const std::string& typeName,
                                                                    jast::Modifiers modifiers) {
  // The simple name serves twice: as the constructor's name in Java and as the member part of the
  // path to look up. For "java/util/HashSet" the path is "java/util/HashSet//HashSet", which is
  // listed, so the added constructor gets the partial-path marker like a declared one would.
  const std::string simple = lastElement(typeName);
  auto constructor = std::make_shared<jast::ConstructorDeclaration>();
  constructor->Modifiers = std::move(modifiers);
  constructor->Name = simpleName(simple);
  constructor->Body = std::make_shared<jast::BlockStmt>();
  constructor->Body->Statements.push_back(markerStatement(typeName + "//" + simple));
  return constructor;
}

// A declaration pointer is not a node pointer by type, so error reports that want the node need
// this cast. It yields null if the object is not a Node.
mast::NodePtr asNode(const mast::DeclarationPtr& d) { return std::dynamic_pointer_cast<mast::Node>(d); }

}  // namespace

// The set is built on the first call and then shared by reference. It is allocated with new and
// not deleted, so it stays usable while other static objects are destroyed at exit. C++ guarantees
// that concurrent first calls run the initializer once.
const std::set<std::string, std::less<>>& allowedPartialPaths() {
  static const auto* paths = [] {
    auto* set = new std::set<std::string, std::less<>>();
    for (const auto& group : partialPathTable) {
      std::string_view members = group.members;
      // Cuts off one word per round. With "add clear", blank is 3, "add" is inserted and "clear"
      // remains; then blank is npos, substr takes the whole rest, and the empty view ends the
      // loop. Two blanks in a row would insert a path with an empty member name, so the table must
      // keep to single ones.
      while (!members.empty()) {
        const auto blank = members.find(' ');
        set->insert(std::string(group.classPath) + "//" + std::string(members.substr(0, blank)));
        members = blank == std::string_view::npos ? std::string_view() : members.substr(blank + 1);
      }
    }
    return set;
  }();
  return *paths;
}

// Looks up the Java syntax node recorded for a model node. The result is null without a table, for
// a null node, and for a node with no entry, so callers treat the Java source as optional extra
// knowledge and need a way to go on without it.
std::shared_ptr<const jast::Node> StubGenerator::javaDeclaration(const mast::NodePtr& node) const {
  if (transpilerDeclarations == nullptr || node == nullptr) return nullptr;
  auto it = transpilerDeclarations->find(node);
  if (it == transpilerDeclarations->end()) return nullptr;
  // std::any matches only the exact stored type, and a pointer to const and a plain pointer are
  // different types, so both forms are tried. The pointer form of any_cast returns null on a
  // mismatch instead of throwing.
  if (const auto* constant = std::any_cast<std::shared_ptr<const jast::Node>>(&it->second)) return *constant;
  if (const auto* plain = std::any_cast<jast::NodePtr>(&it->second)) return *plain;
  return nullptr;
}

// Builds the Java type by recursion over the model type and records each named class it meets in
// usedTypes, from which Stub later makes the imports. Names are taken as they are written in the
// model; they are not looked up in a scope, so a type whose declaration is not loaded can still be
// converted. A null type is an error, which also ends the recursion for a missing element or
// bound.
base::Result<jast::TypePtr> StubGenerator::convertToJavaTypeWithoutScopeResolution(const mast::TypePtr& typ,
                                                                                   UsedTypes& usedTypes) {
  if (typ == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType));
  switch (typ->KindId()) {
    case mast::NodeKind::TypeReference: {
      // The "@@" marks are removed before the name is recorded, so that the import and the written
      // type agree on the same name.
      auto name = removeAll(std::dynamic_pointer_cast<mast::TypeReference>(typ)->Name, "@@");
      usedTypes.insert(name);
      return jast::TypePtr(classType(jast::ConvertPackagePathToJavaPackagePath(name)));
    }
    case mast::NodeKind::TypeWildcard: {
      auto wildcard = std::dynamic_pointer_cast<mast::TypeWildcard>(typ);
      // AncestorOf decides the direction: if set, the result is "? super X", otherwise "? extends
      // X" with DescendantOf as X. With neither set, the recursive call gets null and reports an
      // error.
      const bool lower = wildcard->AncestorOf != nullptr;
      auto bound = convertToJavaTypeWithoutScopeResolution(lower ? wildcard->AncestorOf : wildcard->DescendantOf,
                                                           usedTypes);
      if (!bound.ok()) return bound.err;
      // Java allows only reference types as wildcard bounds, so a bound that converts to a
      // primitive is refused here.
      auto reference = std::dynamic_pointer_cast<jast::ReferenceType>(bound.value);
      if (reference == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrNotATypeReference, typ));
      auto result = std::make_shared<jast::WildcardType>();
      (lower ? result->SuperType : result->ExtendedType) = reference;
      return jast::TypePtr(result);
    }
    case mast::NodeKind::TypeArray: {
      // Each call handles one dimension: an array of arrays of int gives an ArrayType whose
      // component is again an ArrayType.
      auto element = convertToJavaTypeWithoutScopeResolution(std::dynamic_pointer_cast<mast::TypeArray>(typ)->Type,
                                                             usedTypes);
      if (!element.ok()) return element.err;
      auto array = std::make_shared<jast::ArrayType>();
      array->ComponentType = element.value;
      return jast::TypePtr(array);
    }
    case mast::NodeKind::TypeVariadicParameter: {
      // A variadic parameter holds an array type, but only the element type is returned, since the
      // "..." comes from the IsVarArgs flag that convertToMethodDeclaration sets. For "String..."
      // the result is String; returning the array as well would declare "String[]...".
      auto array = std::dynamic_pointer_cast<mast::TypeArray>(
          std::dynamic_pointer_cast<mast::TypeVariadicParameter>(typ)->Type);
      if (array == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedDataType, typ));
      return convertToJavaTypeWithoutScopeResolution(array->Type, usedTypes);
    }
    // Java has no pointer types, so a pointer converts to the type it points to, through any
    // number of levels.
    case mast::NodeKind::TypePointer:
      return convertToJavaTypeWithoutScopeResolution(std::dynamic_pointer_cast<mast::TypePointer>(typ)->Type,
                                                     usedTypes);
    case mast::NodeKind::TypePrimitive:
      return Generator->ConvertTypeToJavaType(typ);
    case mast::NodeKind::TypeGenericInstance: {
      auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(typ);
      // The generic type must be a named one, because its name is both recorded for the import and
      // written before the type arguments.
      auto generic = std::dynamic_pointer_cast<mast::TypeNamed>(instance->Type);
      if (generic == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, typ));
      usedTypes.insert(generic->TypeName());
      auto result = classType(jast::ConvertPackagePathToJavaPackagePath(generic->TypeName()));
      // A raw use leaves TypeArguments unset, which is different from a present but empty list.
      // The list is therefore created before the loop, and the arguments are converted recursively
      // so that their classes are recorded too: for a map from String to BigDecimal, all three
      // names reach usedTypes.
      if (!instance->IsRaw) {
        result->TypeArguments.emplace();
        for (const auto& a : instance->TypeArguments) {
          auto argument = convertToJavaTypeWithoutScopeResolution(a, usedTypes);
          if (!argument.ok()) return argument.err;
          result->TypeArguments->push_back(argument.value);
        }
      }
      return jast::TypePtr(result);
    }
    default:
      break;
  }
  // Reached by the kinds without a case of their own. Named types such as a struct given directly
  // instead of through a reference are written by their name; what has no name cannot be written
  // in Java and fails.
  if (auto named = std::dynamic_pointer_cast<mast::TypeNamed>(typ)) {
    usedTypes.insert(named->TypeName());
    return jast::TypePtr(classType(jast::ConvertPackagePathToJavaPackagePath(named->TypeName())));
  }
  return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, typ));
}

// Converts type parameters in their order, each with at most one bound. One bad parameter fails
// the whole list, as dropping it would shift the positions that type arguments refer to.
base::Result<std::vector<std::shared_ptr<jast::TypeParameter>>> StubGenerator::convertToTypeParameters(
    const mast::NodeList<mast::TypeGenericParameter>& typeParameters, UsedTypes& usedTypes) {
  std::vector<std::shared_ptr<jast::TypeParameter>> out;
  for (const auto& parameter : typeParameters) {
    // A null parameter and a bound that is not a named type both end up as a null bound here and
    // share the error below.
    auto bound = parameter != nullptr ? std::dynamic_pointer_cast<mast::TypeNamed>(parameter->Extends) : nullptr;
    if (bound == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, parameter));
    auto result = std::make_shared<jast::TypeParameter>();
    result->Name = simpleName(parameter->Name);
    // "T extends java.lang.Object" means the same as plain "T", so this bound is left out and
    // TypeBound stays empty.
    if (bound->TypeName() != javaLangObject) {
      auto converted = convertToJavaTypeWithoutScopeResolution(bound, usedTypes);
      if (!converted.ok()) return converted.err;
      auto classBound = jast::As<jast::ClassOrInterfaceType>(converted.value);
      if (classBound == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, parameter));
      result->TypeBound.push_back(classBound);
    }
    out.push_back(std::move(result));
  }
  return out;
}

// Supplies the value that a stub method returns after its marker call. Anything but a primitive,
// including a missing type, gets null. A primitive cannot be null in Java, so its zero value is
// taken from the model and turned into a literal by the generator.
base::Result<jast::ExpressionPtr> StubGenerator::zeroLiteralWithoutScopeResolution(const mast::TypePtr& typ) {
  if (typ == nullptr || typ->KindId() != mast::NodeKind::TypePrimitive) {
    return jast::ExpressionPtr(std::make_shared<jast::NullLiteralExpr>());
  }
  auto zero = mast::ZeroValue(*Generator->Scope, typ);
  if (!zero.ok()) return zero.err;
  auto literal = Generator->Literal(nullptr, typ, zero.value);
  if (literal.err != nullptr) return literal.err;
  return literal.Expression;
}

// Converts the types of an extends or implements clause, one result per input and in the same
// order. Java allows only classes and interfaces there, so a type that converts to an array or a
// primitive is an error.
base::Result<std::vector<std::shared_ptr<jast::ClassOrInterfaceType>>> StubGenerator::convertClassTypes(
    const mast::Types& types, UsedTypes& usedTypes) {
  std::vector<std::shared_ptr<jast::ClassOrInterfaceType>> out;
  for (const auto& t : types) {
    auto converted = convertToJavaTypeWithoutScopeResolution(t, usedTypes);
    if (!converted.ok()) return converted.err;
    auto c = jast::As<jast::ClassOrInterfaceType>(converted.value);
    if (c == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrNotAClassOrInterfaceType, t));
    out.push_back(std::move(c));
  }
  return out;
}

// An empty pointer without an error means that the field is to be left out of the stub; callers
// have to test the value as well as the error. The type is converted first, so the type of a field
// dropped further down is still in usedTypes.
base::Result<std::shared_ptr<jast::FieldDeclaration>> StubGenerator::convertToFieldDeclaration(
    const mast::VariablePtr& variable, UsedTypes& usedTypes) {
  log::Debugf("Convert field declaration: %#v", *variable);
  if (variable->Type == nullptr) return std::shared_ptr<jast::FieldDeclaration>();
  auto type = convertToJavaTypeWithoutScopeResolution(variable->Type, usedTypes);
  if (!type.ok()) return type.err;

  jast::ExpressionPtr initializer;
  // Only final fields need a value: Java gives other fields their default, but demands that a
  // final one is assigned.
  if (variable->IsFinal()) {
    auto resolved = mast::ResolveWithPointers(*Generator->Scope, variable->Type);
    // A final field whose type cannot be resolved is left out and does not fail the stub. The same
    // holds for final fields of array or interface type below. Resolving looks through pointers,
    // so a pointer to an array counts as an array.
    if (!resolved.ok() || resolved.value == nullptr) return std::shared_ptr<jast::FieldDeclaration>();
    if (resolved.value->KindId() == mast::NodeKind::TypeArray) return std::shared_ptr<jast::FieldDeclaration>();
    if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(resolved.value); s != nullptr && s->IsInterface()) {
      return std::shared_ptr<jast::FieldDeclaration>();
    }
    if (auto* declarator = jast::As<jast::VariableDeclarator>(javaDeclaration(variable).get())) {
      const auto& written = declarator->Initializer;
      const auto* unary = jast::As<jast::UnaryExpr>(written.get());
      // A literal, or a unary operator applied to one as in "-1", is copied from the Java source.
      // Such a number or string can then stay a compile-time constant, which code using the stub
      // may need, for example in a case label. An expression such as "1 + 2" does not qualify and
      // takes the other branch, as does a declarator without initializer.
      if (written != nullptr && (jast::Implements<jast::LiteralExpr>(written->kind) ||
                                 (unary != nullptr && unary->Expression != nullptr &&
                                  jast::Implements<jast::LiteralExpr>(unary->Expression->kind)))) {
        initializer = written;
      } else {
        // The field becomes a cast of Quillmark.unsupportedObject() to its own type. For a
        // primitive field the cast names the boxed class, and Java unboxes the result on
        // assignment.
        jast::TypePtr target = type.value;
        if (auto p = std::dynamic_pointer_cast<mast::TypePrimitive>(variable->Type)) {
          target = classType(jast::ConvertPackagePathToJavaPackagePath(jast::BoxedTypeOf(*p)));
        }
        auto cast = std::make_shared<jast::CastExpr>();
        cast->Type = target;
        cast->Expression = quillmarkCall("unsupportedObject");
        initializer = cast;
      }
    }
  }

  auto declarator = std::make_shared<jast::VariableDeclarator>();
  declarator->Type = type.value;
  // Model names carry the class path; a field "p/T//LIMIT" is declared as "LIMIT".
  declarator->Name = simpleName(lastElement(variable->Name));
  declarator->Initializer = initializer;
  auto field = std::make_shared<jast::FieldDeclaration>();
  field->Modifiers = Generator->ConvertToJavaModifier(variable->Modifier);
  field->Variables.push_back(declarator);
  return field;
}

// Turns a function declaration into a constructor or method whose body is a marker call and, where
// Java demands it, a return. Any type in the signature that cannot be converted fails the whole
// method. The parent is needed only to tell the type's own type parameters from those of the
// function.
base::Result<jast::BodyDeclarationPtr> StubGenerator::convertToMethodDeclaration(const mast::FunctionPtr& function,
                                                                                 const mast::DeclarationPtr& parent,
                                                                                 UsedTypes& usedTypes) {
  log::Debugf("Convert method declaration: %#v", *function);
  // Stubs are made from signatures alone. A function that already has a body is refused, so that
  // its code is not silently replaced by a marker.
  if (function->Body != nullptr) return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedBody, function));

  jast::TypePtr resultType;
  // Only the first return value matters, as a Java method has at most one. An empty list means
  // void.
  if (!function->Returns.empty()) {
    auto converted = convertToJavaTypeWithoutScopeResolution(function->Returns[0]->Type, usedTypes);
    if (!converted.ok()) return converted.err;
    resultType = converted.value;
  } else {
    resultType = std::make_shared<jast::VoidType>();
  }

  std::vector<std::shared_ptr<jast::Parameter>> parameters;
  for (const auto& p : function->Parameters) {
    // Parameters with reserved names belong to the model and are not written in the Java
    // signature, so they are skipped before their types are converted or recorded.
    if (mast::IsReservedIdentifier(p->Name)) continue;
    auto type = convertToJavaTypeWithoutScopeResolution(p->Type, usedTypes);
    if (!type.ok()) return type.err;
    auto parameter = std::make_shared<jast::Parameter>();
    parameter->Type = type.value;
    // Goes together with the conversion above, which has already reduced a variadic type to its
    // element type.
    parameter->IsVarArgs = p->Type != nullptr && p->Type->KindId() == mast::NodeKind::TypeVariadicParameter;
    parameter->Name = simpleName(p->Name);
    parameters.push_back(std::move(parameter));
  }

  // Cuts the mangling suffix, so all overloads of a name share one entry in allowedPartialPaths:
  // "java/util/HashMap//remove" stands for remove with one and with two arguments.
  const std::string plainName = mast::SplitMangledName(function->Name);
  auto body = std::make_shared<jast::BlockStmt>();
  body->Statements.push_back(markerStatement(plainName));
  // To the Java compiler the marker is an ordinary call after which execution goes on, so a method
  // with a result needs a return statement to compile. A constructor must not return a value, even
  // if the model function lists one.
  if (!function->Returns.empty() && !function->IsConstructor()) {
    auto zero = zeroLiteralWithoutScopeResolution(function->Returns[0]->Type);
    if (!zero.ok()) return zero.err;
    auto ret = std::make_shared<jast::ReturnStmt>();
    ret->Expression = zero.value;
    body->Statements.push_back(ret);
  }

  // A non-static method of a generic type carries the type's parameters
  // first; the stub declares them on the type alone. The function itself
  // stays as it is, so the type can be stubbed again.
  mast::NodeList<mast::TypeGenericParameter> ownTypeParameters = function->TypeParameters;
  if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(parent);
      s != nullptr && !function->IsStatic() && !s->TypeParameters.empty()) {
    auto& own = ownTypeParameters.Items();
    // If the type has K and V and the method lists K, V and T, two are dropped and T remains. The
    // minimum keeps the erase within the list when the function has fewer parameters than its
    // type.
    const auto drop = std::min(own.size(), s->TypeParameters.size());
    own.erase(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  auto typeParameters = convertToTypeParameters(ownTypeParameters, usedTypes);
  if (!typeParameters.ok()) return typeParameters.err;

  std::vector<jast::ReferenceTypePtr> thrown;
  // The throws clause is kept because Java checks it in the code that uses the stub: a catch of a
  // checked exception that no statement in the try block can throw does not compile.
  for (const auto& t : function->Throws) {
    auto converted = convertToJavaTypeWithoutScopeResolution(t, usedTypes);
    if (!converted.ok()) return converted.err;
    auto reference = std::dynamic_pointer_cast<jast::ReferenceType>(converted.value);
    if (reference == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrNotAClassOrInterfaceType, t));
    thrown.push_back(std::move(reference));
  }

  // Must come from the plain name, since the suffix is not part of a Java identifier. For a
  // constructor this is the simple class name.
  const std::string name = lastElement(plainName);
  if (function->IsConstructor()) {
    auto d = std::make_shared<jast::ConstructorDeclaration>();
    d->Modifiers = Generator->ConvertToJavaModifier(function->Modifier);
    d->TypeParameters = std::move(typeParameters.value);
    d->Name = simpleName(name);
    d->Parameters = std::move(parameters);
    d->ThrownExceptions = std::move(thrown);
    d->Body = body;
    return jast::BodyDeclarationPtr(d);
  }
  auto d = std::make_shared<jast::MethodDeclaration>();
  // A stub method has a body, which a native method cannot have.
  d->Modifiers = Generator->ConvertToJavaModifier(mast::Modifier(function->Modifier.bits & ~mast::ModifierNative.bits));
  d->TypeParameters = std::move(typeParameters.value);
  d->Type = resultType;
  d->Name = simpleName(name);
  d->Parameters = std::move(parameters);
  d->ThrownExceptions = std::move(thrown);
  d->Body = body;
  return jast::BodyDeclarationPtr(d);
}

// Builds the stub of a class or interface with its nested types. The heading comes first, then a
// constructor without parameters if needed, then the members in their model order, and nested
// enums last. The first error ends the work, and no partial declaration is returned.
base::Result<std::shared_ptr<jast::ClassOrInterfaceDeclaration>> StubGenerator::convertToClassDeclaration(
    const mast::TypeStructPtr& ts, UsedTypes& usedTypes) {
  auto d = std::make_shared<jast::ClassOrInterfaceDeclaration>();
  const std::string simple = lastElement(ts->Name);
  d->Name = simpleName(simple);
  d->IsInterface = ts->IsInterface();
  d->Modifiers = Generator->ConvertToJavaModifier(ts->Modifier);

  for (const auto& inherited : ts->Inherits) {
    auto named = std::dynamic_pointer_cast<mast::TypeNamed>(mast::ResolvePointer(inherited));
    if (named == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedInheritanceType, ts));
    // Extending Object is implied in Java and would not be allowed for an interface, so it is not
    // written.
    if (named->TypeName() == javaLangObject) continue;
    // Wrapped in a list of one to reuse the class check of convertClassTypes. On success that
    // returns as many entries as it was given, so front() below exists.
    mast::Types one;
    one.push_back(named);
    auto converted = convertClassTypes(one, usedTypes);
    if (!converted.ok()) return converted.err;
    d->ExtendedTypes.push_back(converted.value.front());
  }
  auto implemented = convertClassTypes(ts->Implements, usedTypes);
  if (!implemented.ok()) return implemented.err;
  d->ImplementedTypes = std::move(implemented.value);

  auto typeParameters = convertToTypeParameters(ts->TypeParameters, usedTypes);
  if (!typeParameters.ok()) return typeParameters.err;
  d->TypeParameters = std::move(typeParameters.value);

  // Subclass stubs call super() implicitly: a class whose visible
  // constructors all take arguments gets one without.
  if (!ts->IsInterface()) {
    // Both flags stay false for a class without visible constructors, and then nothing is added.
    // With only T(int) the class gets an extra T(); with T(int) and T() it does not, as a second
    // T() would be a duplicate.
    bool withParameters = false;
    bool withoutParameters = false;
    for (const auto& member : ts->Declarations) {
      auto f = std::dynamic_pointer_cast<mast::Function>(member);
      if (f == nullptr || !f->IsConstructor() || f->IsPrivate()) continue;
      auto count = f->Parameters.size();
      // An inner class's constructor takes the outer instance as its first parameter, which Java
      // source does not show. A constructor with just that one counts as having none, one with an
      // int after it as having one.
      if (count > 0 && f->Parameters[0]->Name == jast::OuterIdentifier) --count;
      (count == 0 ? withoutParameters : withParameters) = true;
    }
    if (withParameters && !withoutParameters) {
      d->Members.push_back(
          noArgumentConstructor(ts->Name, Generator->ConvertToJavaModifier(mast::ModifierVisibilityPublic)));
    }
  }

  // An enum and its companion struct are separate members and may come in either order, so they
  // are collected during the loop and paired after it.
  NestedEnums nestedEnums;
  for (const auto& member : ts->Declarations) {
    // Has to precede the struct test: a companion is a TypeStruct too and would otherwise be
    // written as an ordinary class next to its enum.
    if (nestedEnums.Take(member)) continue;
    if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(member)) {
      auto nested = convertToClassDeclaration(s, usedTypes);
      if (!nested.ok()) return nested.err;
      d->Members.push_back(nested.value);
    } else if (auto v = std::dynamic_pointer_cast<mast::Variable>(member)) {
      // A package-private field is kept only if its modifier makes it visible in child types.
      // Private fields are not part of what users of the library can name.
      const bool hidden = v->IsPrivate() || (v->IsPackagePrivate() && !v->Modifier.IsVisibleInChildTypes());
      if (hidden || v->Modifier.IsImplicit() || mast::IsReservedIdentifier(v->Name)) continue;
      auto field = convertToFieldDeclaration(v, usedTypes);
      if (!field.ok()) return field.err;
      // Null here is the sign from convertToFieldDeclaration that the field is left out.
      if (field.value != nullptr) d->Members.push_back(field.value);
    } else if (auto f = std::dynamic_pointer_cast<mast::Function>(member)) {
      // The reserved prefix is looked for in the last name element, because the full name begins
      // with the class path.
      if (f->IsPrivate() || f->IsImplicit() || mast::IsReservedIdentifier(lastElement(f->Name))) continue;
      auto method = convertToMethodDeclaration(f, ts, usedTypes);
      if (!method.ok()) return method.err;
      // An interface method with a body must be marked default in Java unless it is static.
      // Private methods were skipped above, so they do not get the keyword.
      if (ts->IsInterface() && !f->IsAbstract() && !f->IsStatic()) {
        if (auto* m = jast::As<jast::MethodDeclaration>(method.value.get())) {
          auto keyword = std::make_shared<jast::Modifier>();
          keyword->Keyword = jast::ModifierKeyword::Default;
          m->Modifiers.push_back(keyword);
        }
      }
      d->Members.push_back(method.value);
    } else {
      // A member of another kind fails the stub, so that a new kind of declaration is noticed and
      // not silently lost.
      return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedASTNode, asNode(member)));
    }
  }
  if (auto err = appendNestedEnums(nestedEnums, d->Members, usedTypes)) return err;
  return d;
}

// Returns true if the member is dealt with and the caller must go on to the next one. That
// includes implicit enums and implicit structs, which are accepted but not stored and so vanish
// from the stub. False leaves the member to the caller.
bool StubGenerator::NestedEnums::Take(const mast::DeclarationPtr& member) {
  if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(member)) {
    if (!e->Modifier.IsImplicit()) enums.push_back(e);
    return true;
  }
  auto s = std::dynamic_pointer_cast<mast::TypeStruct>(member);
  if (s == nullptr) return false;
  if (s->Modifier.IsImplicit()) return true;
  if (!isEnumCompanion(*s)) return false;
  // Stored under the name of the enum, not of the companion, so that appendNestedEnums can find it
  // by the enum's own name.
  companions[jast::EnumName(s->Name)] = s;
  return true;
}

// To be called once all members have gone through Take, as only then are the pairs complete. An
// enum without companion is an error, because its methods and interfaces are known only from
// there. A companion without enum is ignored.
ErrorPtr StubGenerator::appendNestedEnums(const NestedEnums& nested, std::vector<jast::BodyDeclarationPtr>& members,
                                          UsedTypes& usedTypes) {
  for (const auto& e : nested.enums) {
    auto companion = nested.companions.find(e->Name);
    if (companion == nested.companions.end()) return NewInternalError(model::errors::ErrMissingEnumCompanion, e);
    auto nested = convertToEnumDeclaration(e, companion->second, usedTypes);
    if (!nested.ok()) return nested.err;
    members.push_back(nested.value);
  }
  return nullptr;
}

// Lists the enum's constants in declaration order, which matters in Java because ordinal(),
// values() and compareTo depend on it. The order comes from the names gathered first, while
// Enumerators decides which names are constants at all. An enumeration without Enumerators gives
// an empty list.
std::vector<std::shared_ptr<jast::EnumConstantDeclaration>> StubGenerator::enumEntries(
    const std::shared_ptr<mast::TypeEnum>& enumeration, const mast::TypeStructPtr& enumCompanion) const {
  std::vector<std::string> names;
  // The declaration order: the Java declaration's entries when recorded,
  // else the companion's constant fields, which follow it.
  if (auto* written = jast::As<jast::EnumDeclaration>(javaDeclaration(enumeration).get())) {
    for (const auto& entry : written->Entries) {
      if (entry != nullptr && entry->Name != nullptr) names.push_back(entry->Name->Identifier);
    }
  } else if (enumCompanion != nullptr) {
    const std::string prefix = enumCompanion->Name + "//";
    for (const auto& member : enumCompanion->Declarations) {
      auto v = std::dynamic_pointer_cast<mast::Variable>(member);
      // Calling rfind with position 0 tests only the start of the name, so this keeps static
      // fields named by the companion's name, "//" and the constant, and the substr below leaves
      // the constant.
      if (v == nullptr || !v->IsStatic() || v->Name.rfind(prefix, 0) != 0) continue;
      names.push_back(v->Name.substr(prefix.size()));
    }
  }
  std::vector<std::shared_ptr<jast::EnumConstantDeclaration>> entries;
  std::set<std::string> seen;
  auto add = [&](const std::string& name) {
    // Each name is entered once. This is what allows the final loop to offer all enumerators again
    // and add just those still absent.
    if (!seen.insert(name).second) return;
    auto entry = std::make_shared<jast::EnumConstantDeclaration>();
    entry->Name = simpleName(name);
    entries.push_back(std::move(entry));
  };
  const auto& enumerators = enumeration->Enumerators;
  for (const auto& name : names) {
    // Names that are not enumerators are dropped here, such as a static field of the companion
    // that holds something else. With enumerators A, B and C and the names C, LIMIT, A, this loop
    // adds C and A, and the next one adds B.
    if (enumerators.has_value() && enumerators->count(name) != 0) add(name);
  }
  // Constants found in neither place follow in byte order.
  if (enumerators.has_value()) {
    for (const auto& [name, value] : *enumerators) add(name);
  }
  return entries;
}

// Builds the stub of an enum from two model types: the enumeration gives name, modifiers and
// constants, the companion gives interfaces and methods. The companion is read without a check, so
// it must not be null; Stub and appendNestedEnums both make sure of that first.
base::Result<std::shared_ptr<jast::EnumDeclaration>> StubGenerator::convertToEnumDeclaration(
    const std::shared_ptr<mast::TypeEnum>& enumeration, const mast::TypeStructPtr& enumCompanion,
    UsedTypes& usedTypes) {
  auto d = std::make_shared<jast::EnumDeclaration>();
  d->Modifiers = Generator->ConvertToJavaModifier(enumeration->Modifier);
  d->Name = simpleName(lastElement(enumeration->Name));
  d->Entries = enumEntries(enumeration, enumCompanion);
  auto implemented = convertClassTypes(enumCompanion->Implements, usedTypes);
  if (!implemented.ok()) return implemented.err;
  d->ImplementedTypes = std::move(implemented.value);

  NestedEnums nestedEnums;
  bool withParameters = false;
  bool withoutParameters = false;
  for (const auto& member : enumCompanion->Declarations) {
    if (nestedEnums.Take(member)) continue;
    if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(member)) {
      // Of the nested structs only interfaces are written. Other nested classes and the
      // companion's fields are left out; the constants among those fields are already in the
      // entries.
      if (s->IsInterface()) {
        auto nested = convertToClassDeclaration(s, usedTypes);
        if (!nested.ok()) return nested.err;
        d->Members.push_back(nested.value);
      }
    } else if (auto f = std::dynamic_pointer_cast<mast::Function>(member)) {
      // Abstract methods are left out because an enum that declares one needs a class body on its
      // constants, and enumEntries creates the constants without bodies.
      if (f->IsImplicit() || f->IsPrivate() || f->IsAbstract()) continue;
      // The companion's functions become the enum's: its constructor
      // (named "@@" and the enum's name) a constructor of the enum, without
      // the name and position parameters.
      f->Name = mast::PathToSymbol(f->Name) + "//" + mast::TrimReservedIdentifierPrefix(mast::FunctionName(f->Name));
      mast::NodeList<mast::Variable> kept;
      for (const auto& p : f->Parameters) {
        if (!mast::IsReservedIdentifier(p->Name)) kept.push_back(p);
      }
      // A list that was present stays marked as present even if all its parameters were dropped,
      // so that an empty list is not confused with a missing one.
      if (!f->Parameters.IsNil()) kept.SetPresent();
      f->Parameters = std::move(kept);
      // Counts what is left after the filter: a constructor with name, position and one int counts
      // as having parameters, one with just name and position as having none.
      if (f->IsConstructor()) (f->Parameters.empty() ? withoutParameters : withParameters) = true;
      // Has to follow the changes to the function above, since the conversion takes the Java name,
      // the marker lookup and the parameters from it.
      auto method = convertToMethodDeclaration(f, enumCompanion, usedTypes);
      if (!method.ok()) return method.err;
      d->Members.push_back(method.value);
    }
  }
  // The constants of a stub pass no arguments: beside constructors that all
  // take some, the enum gets one without (no modifier: an enum's
  // constructors are private).
  if (withParameters && !withoutParameters) {
    // Uses the enumeration's name, not the companion's, because a Java constructor must be called
    // like the type it stands in.
    d->Members.insert(d->Members.begin(), noArgumentConstructor(enumeration->Name, {}));
  }
  if (auto err = appendNestedEnums(nestedEnums, d->Members, usedTypes)) return err;
  return d;
}

// Makes the compilation unit for one top-level type. The type is converted first, which fills
// usedTypes; then the package is set and the imports are derived. Only enums and structs can be
// stubbed. The companion is required for an enum and not looked at for a struct.
base::Result<std::shared_ptr<jast::CompilationUnit>> Stub(const std::string& cachePath,
                                                          std::shared_ptr<mast::Scope> scope,
                                                          const TranspilerDeclarations& transpilerDeclarations,
                                                          const mast::TypePtr& typ,
                                                          const mast::TypeStructPtr& enumCompanion) {
  // The generator keeps only the address of the declarations table, which works because it does
  // not outlive this call.
  StubGenerator g(jast::NewGenerator(cachePath, std::move(scope), nullptr, nullptr), &transpilerDeclarations);
  StubGenerator::UsedTypes usedTypes;

  std::string name;
  jast::TypeDeclarationPtr declaration;
  if (auto e = std::dynamic_pointer_cast<mast::TypeEnum>(typ)) {
    if (enumCompanion == nullptr) return ErrorPtr(NewInternalError(model::errors::ErrMissingEnumCompanion, typ));
    auto converted = g.convertToEnumDeclaration(e, enumCompanion, usedTypes);
    if (!converted.ok()) return converted.err;
    declaration = converted.value;
    name = e->Name;
  } else if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(typ)) {
    auto converted = g.convertToClassDeclaration(s, usedTypes);
    if (!converted.ok()) return converted.err;
    declaration = converted.value;
    name = s->Name;
  } else {
    return ErrorPtr(NewInternalError(model::errors::ErrUnsupportedType, typ));
  }
  auto unit = g.Generator->CompilationUnit;
  unit->Types.push_back(declaration);

  const std::string packagePath = mast::SymbolPackage(name);
  g.Generator->SetPackage(jast::ConvertPackagePathToJavaPackagePath(packagePath));
  // Runs after the conversion, as only then are all used names known.
  for (const auto& used : usedTypes) {
    const std::string usedPackage = mast::SymbolPackage(used);
    // Java needs no import for types of the same package or of java.lang, and cannot import a type
    // that has no package. A stub in java/util that throws java/io/IOException imports that class,
    // but not java/util/Map.
    if (usedPackage.empty() || usedPackage == packagePath || usedPackage == "java/lang") continue;
    auto importName = std::make_shared<jast::Name>();
    importName->Identifier = jast::ConvertPackagePathToJavaPackagePath(used);
    auto imp = std::make_shared<jast::ImportDeclaration>();
    imp->Name = importName;
    g.Generator->AddImportDeclaration(imp);
  }
  return unit;
}

}  // namespace quillmark::language::java::symbol
