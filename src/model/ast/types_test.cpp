/*
 * Exercises the AST's type nodes, literals and zero values through their public behaviour:
 * printing, ordering with Compare, verification against a scope, and the errors given back. Most
 * tests build small nodes with the helpers from test_nodes.h, register them with ScopeWith when
 * names must resolve, and run a table of cases through ExpectError. Failures arrive in two ways:
 * some calls return an error or a result holding one, others throw, and RaisedError turns the
 * thrown kind into the same ErrorPtr. The generic tests share GenericFixture and also watch the
 * scope level, because binding type parameters opens levels that must be closed again.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/strconv.h"
#include "mathutil/mathutil.h"
#include "model/ast/package.h"
#include "model/ast/scope.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {
namespace {

using namespace testing;  // NOLINT

// Runs fn and hands back the error carried by a thrown InternalFailure, or null when fn returns
// normally. An exception of another type passes through, so it shows up as a test failure instead
// of being mistaken for a missing error.
ErrorPtr RaisedError(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const base::InternalFailure& f) {
    return f.error();
  }
  return nullptr;
}

// Registers the declarations under the single package key "p", which is why the names used with it
// are spelled "p/...". A declaration with another prefix would not match the package it is filed
// under.
Scope ScopeWith(const std::vector<DeclarationPtr>& decls) {
  auto pkg = Pkg("p");
  for (const auto& d : decls) pkg->Declarations.push_back(d);
  SymbolTable table;
  table["p"] = pkg;
  Scope scope = NewScope();
  scope.AddDeclarations(table);
  return scope;
}

// Checks that err is null (want null) or contains want.
void ExpectError(const ErrorPtr& err, const ErrorPtr& want, const std::string& what) {
  if (want == nullptr) {
    EXPECT_EQ(err, nullptr) << what << ": " << (err ? err->Message() : "");
  } else {
    // ContainsError is used instead of equality, so want may sit inside a wrapping error that adds
    // data or context. A null err is a failure here too, hence the fallback text.
    EXPECT_TRUE(errors::ContainsError(err, want)) << what << ": " << (err ? err->Message() : "no error");
  }
}

TEST(TypePrimitive, PrintsCompareAndKinds) {
  EXPECT_EQ(TypeInteger32->String(), "primitive(int, 32, false)");
  EXPECT_EQ(TypeString32WithUCS2->String(), "primitive(string, 37, false)");
  EXPECT_EQ(TypeString64WithUTF8->String(), "primitive(string, 22, false)");
  // At equal kind the smaller width sorts first, so 8 comes before 16.
  EXPECT_EQ(TypeInteger8->Compare(TypeInteger16.get()), -1);
  // Kind and width are equal here, which leaves signedness to decide: signed sorts before
  // unsigned.
  EXPECT_EQ(TypeInteger32->Compare(TypeIntegerUnsigned32.get()), -1);
  // Kind outranks the other fields: an unsigned 16-bit character still sorts before a signed 8-bit
  // integer, although both its width and its signedness would place it later.
  EXPECT_EQ(TypeCharacterUnsigned16->Compare(TypeInteger8.get()), -1);
  EXPECT_EQ(Prim("int", 32)->Compare(TypeInteger32.get()), 0);
  EXPECT_EQ(TypePrimitiveKindFromString("float"), TypePrimitiveKind::Float);
  // Kind names are matched with their case, so "Int" is unknown although "int" is the printed
  // form. The failure is thrown, not returned, hence RaisedError.
  EXPECT_TRUE(errors::ContainsError(RaisedError([] { (void)TypePrimitiveKindFromString("Int"); }),
                                    errors::ErrUnknownKind));
}

TEST(TypePrimitive, Verify) {
  Scope scope = NewScope();
  struct Case {
    TypePrimitivePtr type;
    ErrorPtr want;
  };
  // Width 0 stands for an open width and passes for int and char, but not for float or string. The
  // bool rows show which fault is reported: with width 8 and unsigned set it is the size, and once
  // the width is 0 the unsigned flag is what remains to refuse.
  const Case cases[] = {
      {Prim("int", 128), nullptr},
      {Prim("int", 0), nullptr},
      {Prim("char", 0), nullptr},
      {Prim("int", 24), errors::ErrUnsupportedTypeSize},
      {Prim("char", 64), errors::ErrUnsupportedTypeSize},
      {Prim("float", 0), errors::ErrUnsupportedTypeSize},
      {Prim("bool", 8, true), errors::ErrUnsupportedTypeSize},
      {Prim("bool", 0, true), errors::ErrUnsupportedTypeUnsigned},
      {Prim("string", 0), errors::ErrUnsupportedTypeSize},
      {Prim("string", 22, true), errors::ErrUnsupportedTypeUnsigned},
      {Prim("string", 16), nullptr},
      {Prim("", 64), errors::ErrUnknownType},  // a record without a kind
  };
  // The label is built for each row before the check, so String has to work on types that Verify
  // refuses, including the record without a kind.
  for (const auto& c : cases) ExpectError(c.type->Verify(scope), c.want, c.type->String());
}

TEST(TypePrimitive, MaxValueAndStringSize) {
  // The largest value comes back as a literal: 8 unsigned bits give 2^8 - 1 = 255. A signed type
  // gives one bit to the sign, so 64 bits give 2^63 - 1.
  auto u8 = TypeIntegerUnsigned8->MaxValue();
  ASSERT_TRUE(u8.ok());
  EXPECT_EQ(u8.value->Value, "255");
  // Comparing the shared pointers shows that the literal carries the very type object it was asked
  // of, not an equal copy.
  EXPECT_EQ(u8.value->Type, TypeIntegerUnsigned8);
  EXPECT_EQ(TypeInteger64->MaxValue().value->Value, "9223372036854775807");
  // A float is refused for its kind, while the open integer below is refused for its width.
  // Callers can tell the two apart by the error.
  EXPECT_TRUE(errors::ContainsError(TypeFloat64->MaxValue().err, errors::ErrUnsupportedType));
  // An open width has no largest value.
  EXPECT_TRUE(errors::ContainsError(TypeInteger->MaxValue().err, errors::ErrUnsupportedTypeSize));
  EXPECT_TRUE(errors::ContainsError(TypeCharacter->MaxValue().err, errors::ErrUnsupportedTypeSize));

  // The answer is one of the shared integer types, checked here by pointer.
  EXPECT_EQ(TypeString32WithUCS2->StringSize().value, TypeInteger32);
  EXPECT_EQ(TypeString64WithUTF8->StringSize().value, TypeInteger64);
  EXPECT_TRUE(errors::ContainsError(TypeInteger32->StringSize().err, errors::ErrNotAStringType));
  // Passing Verify does not promise a string size: the string type of size 16 is accepted by
  // Verify in the table above and still refused here.
  EXPECT_TRUE(errors::ContainsError(Prim("string", 16)->StringSize().err, errors::ErrUnsupportedTypeSize));
}

TEST(TypePrimitive, CheckForTypeNamedDuplicates) {
  auto third = Ref("a");
  // The repeated name comes from a separate Ref call and is not next to the first one, so the
  // check has to go by name and look beyond neighbours.
  auto err = CheckForTypeNamedDuplicates({Ref("a"), Ref("b"), third});
  ASSERT_TRUE(errors::ContainsError(err, errors::ErrDuplicateEntry));
  EXPECT_EQ(CheckForTypeNamedDuplicates({Ref("a"), Ref("b")}), nullptr);
}

TEST(Literal, PrintAndCompare) {
  EXPECT_EQ(Lit("42", TypeInteger32)->String(), "42");
  // For a string type the text is quoted and escaped, whereas the integer above prints its text
  // bare.
  EXPECT_EQ(Lit("a\"b", TypeString64WithUTF8)->String(), "\"a\\\"b\"");
  EXPECT_EQ(Lit("a\nb", TypeString64WithUTF8)->String(), "\"a\\nb\"");
  EXPECT_EQ(Lit("", TypeString64WithUTF8)->String(), "\"\"");
  auto untyped = Lit("1", nullptr);
  // Printing depends on the type to choose between quoted and bare text, so an untyped literal
  // raises an error instead of printing a guess.
  EXPECT_TRUE(errors::ContainsError(RaisedError([&] { (void)untyped->String(); }), errors::ErrTypeNotDefined));

  auto nil = std::make_shared<Nil>();
  EXPECT_EQ(nil->Compare(defaultNil.get()), 0);
  // Nil sorts before a literal, and the next line checks that swapping the operands flips the
  // sign.
  EXPECT_EQ(nil->Compare(Lit("1").get()), -1);
  EXPECT_EQ(Lit("1")->Compare(nil.get()), 1);
  // Values are ordered as text, not as numbers: "10" precedes "9" because '1' is less than '9'.
  EXPECT_EQ(Lit("10")->Compare(Lit("9").get()), -1);
  // With equal text the missing type decides, and it sorts before a present one.
  EXPECT_EQ(untyped->Compare(Lit("1").get()), -1);
}

TEST(Literal, Verify) {
  Scope scope = NewScope();
  struct Case {
    std::shared_ptr<Literal> literal;
    ErrorPtr want;
  };
  // Verification checks the text against the type. "TRUE" fails because the case must match, 300
  // exceeds the 255 of eight unsigned bits, and 1e400 is beyond a 64-bit float, whose limit is
  // near 1.8e308. The text 1.5 would be fine, but a float of open width gives no bit size to parse
  // it with. String contents are accepted even with a control character.
  const Case cases[] = {
      {Lit("1", nullptr), errors::ErrTypeNotDefined},
      {Lit("TRUE", TypeBoolean), errors::ErrNotABooleanValue},
      {Lit("true", TypeBoolean), nullptr},
      {Lit("300", TypeIntegerUnsigned8), base::ErrRange()},
      {Lit("1.5", TypeFloat), mathutil::ErrInvalidBitSize},
      {Lit("1e400", TypeFloat64), base::ErrRange()},
      {Lit("anything \x01", TypeString64WithUTF8), nullptr},
  };
  // The raw Value is the label because String would raise an error on the untyped first row.
  for (const auto& c : cases) ExpectError(c.literal->Verify(scope), c.want, c.literal->Value);
}

TEST(Literal, RedundantTypes) {
  auto alias = std::make_shared<TypeAlias>();
  alias->Name = "p/Long";
  alias->Type = TypeInteger64;
  auto s = Struct("p/S");
  Scope scope = ScopeWith({alias, s});

  auto l = Lit("5", nullptr);
  // The alias is followed to its target, so the literal ends up holding TypeInteger64 itself and
  // not the reference it was given.
  ASSERT_EQ(l->AddRedundantType(scope, Ref("p/Long")), nullptr);
  EXPECT_EQ(l->Type, TypeInteger64);
  ASSERT_EQ(l->AddRedundantType(scope, TypeInteger8), nullptr);  // typed: left alone
  EXPECT_EQ(l->Type, TypeInteger64);
  // A pointer to a struct is no type a plain literal can take, so an error comes back.
  EXPECT_TRUE(errors::ContainsError(Lit("5", nullptr)->AddRedundantType(scope, Pointer(Ref("p/S"))),
                                    errors::ErrUnknownType));

  // The type is dropped because it equals the one the context already supplies. A boolean literal,
  // checked next, keeps its type even in that case.
  ASSERT_EQ(l->RemoveRedundantType(scope, TypeInteger64), nullptr);
  EXPECT_EQ(l->Type, nullptr);
  auto t = Lit("true", TypeBoolean);
  ASSERT_EQ(t->RemoveRedundantType(scope, TypeBoolean), nullptr);
  EXPECT_EQ(t->Type, TypeBoolean);
}

TEST(CompositeTypes, PrintsAndNames) {
  EXPECT_EQ(Pointer(TypeInteger32)->String(), "pointer(primitive(int, 32, false))");
  // A pointer borrows the name of what it points to, so a primitive target yields an empty name
  // and a reference yields its own.
  EXPECT_EQ(Pointer(TypeInteger32)->TypeName(), "");
  EXPECT_EQ(Pointer(Ref("java/lang/Object"))->TypeName(), "java/lang/Object");
  // The two arrays differ in Size alone. Size 0 means the length is not fixed, which is what
  // IsStatic reports, and it sorts before the size of 2.
  auto a = Array(TypeInteger32, TypeInteger64);
  EXPECT_EQ(a->String(), "array(primitive(int, 32, false), primitive(int, 64, false), 0)");
  EXPECT_FALSE(a->IsStatic());
  auto b = Array(TypeInteger32, TypeInteger64);
  b->Size = 2;
  EXPECT_EQ(a->Compare(b.get()), -1);
  EXPECT_EQ(Ref("p/A")->String(), "reference(p/A)");

  auto m = std::make_shared<TypeMap>();
  m->KeyType = TypeString64WithUTF8;
  m->ValueType = TypeInteger32;
  EXPECT_EQ(m->String(), "map(primitive(string, 22, false), primitive(int, 32, false))");
}

TEST(NamedTypes, Prints) {
  auto alias = std::make_shared<TypeAlias>();
  alias->Name = "p/A";
  alias->Type = TypeInteger32;
  auto u = std::make_shared<TypeUnion>();
  u->Name = "p/U";
  u->Fields.push_back(Var("a", TypeInteger32));
  u->Element = "a";
  auto param = std::make_shared<TypeGenericParameter>();
  param->Name = "T";
  param->Extends = Pointer(Ref("p/O"));
  auto upper = std::make_shared<TypeWildcard>();
  upper->DescendantOf = Ref("p/N");
  // Copying the node before setting AncestorOf leaves upper with one bound, so both printed forms
  // can be checked. The ancestor is printed first and stays empty when unset.
  auto both = std::make_shared<TypeWildcard>(*upper);
  both->AncestorOf = Ref("p/M");
  const std::pair<TypePtr, std::string> cases[] = {
      {alias, "alias(p/A, primitive(int, 32, false), [])"},
      {u, "union(p/U, [variable(a, primitive(int, 32, false))], a)"},
      {param, "genericParameter(T, [pointer(reference(p/O))])"},
      {upper, "wildcard(, reference(p/N))"},
      {both, "wildcard(reference(p/M), reference(p/N))"},
  };
  for (const auto& [type, want] : cases) EXPECT_EQ(type->String(), want);
}

TEST(CompositeTypes, Verify) {
  auto intAlias = std::make_shared<TypeAlias>();
  intAlias->Name = "p/Int";
  intAlias->Type = TypeInteger32;
  auto s = Struct("p/S");
  Scope scope = ScopeWith({intAlias, s});
  // Null parts are passed through on purpose, so the table can build maps that lack a key or value
  // type.
  auto map = [](TypePtr k, TypePtr v) {
    auto m = std::make_shared<TypeMap>();
    m->KeyType = std::move(k);
    m->ValueType = std::move(v);
    return m;
  };
  auto emptyAlias = std::make_shared<TypeAlias>();
  emptyAlias->Type = TypeInteger32;
  struct Case {
    TypePtr type;
    ErrorPtr want;
  };
  // Signed index types of 8, 32 and 64 bits pass, while 16 bits and unsigned 64 bits are refused.
  // For a map without key and value types, the missing key is what gets reported. A struct held by
  // value is refused on both sides of a map, but an alias is resolved first, so p/Int counts as
  // its 32-bit integer.
  const Case cases[] = {
      {Pointer(nullptr), errors::ErrMissingType},
      {Array(nullptr), errors::ErrMissingType},
      {Array(TypeInteger32, nullptr), errors::ErrMissingIndexType},
      {Array(TypeInteger32, TypeInteger8), nullptr},
      {Array(TypeInteger32, Prim("int", 32)), nullptr},
      {Array(TypeInteger32, TypeInteger64), nullptr},
      {Array(TypeInteger32, TypeInteger16), errors::ErrUnsupportedTypeArray},
      {Array(TypeInteger32, TypeIntegerUnsigned64), errors::ErrUnsupportedTypeArray},
      {map(nullptr, nullptr), errors::ErrMissingIndexType},
      {map(TypeInteger32, nullptr), errors::ErrMissingType},
      {map(TypeInteger32, Ref("p/S")), errors::ErrUnsupportedTypeMap},
      {map(Ref("p/S"), TypeInteger32), errors::ErrUnsupportedTypeMap},
      {map(Ref("p/Int"), TypeInteger32), nullptr},
      {Ref(""), errors::ErrMissingName},
      {Ref("p/Unknown"), errors::ErrUnknownType},
      {Ref("p/S"), nullptr},
      {emptyAlias, errors::ErrMissingName},
  };
  // Printing has to cope with missing parts as well, since the label is built for rows such as
  // Pointer(nullptr).
  for (const auto& c : cases) ExpectError(c.type->Verify(scope), c.want, c.type->String());
}

TEST(TypeAlias, DeclarationsCompareAndClone) {
  auto alias = std::make_shared<TypeAlias>();
  alias->Name = "p/A";
  alias->Type = TypeInteger32;
  // An alias takes functions as its methods. The second call repeats a name and the third offers a
  // variable; both are refused and leave the list as it was, so its size is still 1 afterwards.
  ASSERT_EQ(alias->AddDeclaration(Func("p/A//m", Ref("p/A"))), nullptr);
  EXPECT_TRUE(errors::ContainsError(alias->AddDeclaration(Func("p/A//m", Ref("p/A"))), errors::ErrNameAlreadyDefined));
  EXPECT_TRUE(errors::ContainsError(alias->AddDeclaration(Var("p/A//v", TypeInteger32)), errors::ErrUnsupportedType));
  EXPECT_EQ(alias->Functions.size(), 1u);

  auto other = std::make_shared<TypeAlias>();
  other->Name = "p/A";
  other->Type = Prim("int", 32);
  EXPECT_EQ(alias->Compare(other.get()), 0);  // methods take no part

  // Clone copies the node but shares the type and function objects it points to. The list of
  // functions is the clone's own, which the later push_back proves by leaving the original at one
  // entry.
  auto clone = std::dynamic_pointer_cast<TypeAlias>(alias->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Type, alias->Type);
  ASSERT_EQ(clone->Functions.size(), 1u);
  EXPECT_EQ(clone->Functions[0], alias->Functions[0]);
  clone->Functions.push_back(Func("p/A//n", Ref("p/A")));
  EXPECT_EQ(alias->Functions.size(), 1u);
}

TEST(UnionAndEnum, VerifyPrintAndCompare) {
  Scope scope = NewScope();
  auto u = [](std::vector<std::string> names, std::string element) {
    auto n = std::make_shared<TypeUnion>();
    n->Name = "u";
    for (auto& name : names) n->Fields.push_back(Var(name, TypeInteger32));
    n->Element = std::move(element);
    return n;
  };
  struct Case {
    std::shared_ptr<TypeUnion> type;
    ErrorPtr want;
  };
  // The row with two fields "a" and element "c" has two faults and must report the duplicate name.
  // A union without fields cannot define its element, so it fails too.
  const Case cases[] = {
      {u({"a", "b"}, "a"), nullptr},
      {u({"a", "b"}, "c"), errors::ErrElementIsNotDefined},
      {u({"a", "a"}, "c"), errors::ErrNameAlreadyDefined},
      {u({"a", ""}, "a"), errors::ErrMissingName},
      {u({}, "a"), errors::ErrElementIsNotDefined},
  };
  for (const auto& c : cases) ExpectError(c.type->Verify(scope), c.want, c.type->String());
  EXPECT_EQ(u({"a", "b"}, "a")->Compare(u({"a", "b"}, "b").get()), -1);
  // The number of fields outranks their names: one field "z" sorts before two fields that start
  // with "a".
  EXPECT_EQ(u({"z"}, "z")->Compare(u({"a", "b"}, "a").get()), -1);

  auto e = std::make_shared<TypeEnum>();
  e->Name = "e";
  // Enumerators is optional, so it has to be given a value before entries can be written through
  // it.
  e->Enumerators.emplace();
  (*e->Enumerators)["RED"] = nullptr;
  (*e->Enumerators)["BLUE"] = Lit("1", TypeInteger32);
  // Entries print in name order, with BLUE ahead of RED although RED was added first, and an
  // enumerator without a value prints as nil.
  EXPECT_EQ(e->String(), "enum(e, {BLUE: 1, RED: nil})");
  EXPECT_EQ(e->Verify(scope), nullptr);
  auto other = std::make_shared<TypeEnum>();
  other->Name = "e";
  // Enumerators take no part in Compare: an enum with the same name and no enumerators counts as
  // equal.
  EXPECT_EQ(e->Compare(other.get()), 0);
  EXPECT_EQ(other->Verify(scope), nullptr);
  (*e->Enumerators)[""] = nullptr;
  EXPECT_TRUE(errors::ContainsError(e->Verify(scope), errors::ErrMissingName));
}

// A generic struct p/List with the type parameter T (bounded by p/Object).
struct GenericFixture {
  std::shared_ptr<TypeStruct> object = Struct("p/Object");
  std::shared_ptr<TypeStruct> list = Struct("p/List");
  std::shared_ptr<TypeStruct> pair = Struct("p/Pair");
  Scope scope = NewScope();

  GenericFixture() {
    // The bound is a pointer to a reference, the form that Verify accepts for a type parameter.
    list->TypeParameters.push_back(Param("T", Pointer(Ref("p/Object"))));
    list->Declarations.push_back(Var("p/List//value", Ref("T")));
    pair->TypeParameters.push_back(Param("K", Pointer(Ref("p/Object"))));
    pair->TypeParameters.push_back(Param("V", Pointer(Ref("p/Object"))));
    // Registration comes last, when type parameters and fields are in place, so the scope receives
    // finished structs.
    scope = ScopeWith({object, list, pair});
  }
  static std::shared_ptr<TypeGenericParameter> Param(std::string name, TypePtr extends) {
    auto p = std::make_shared<TypeGenericParameter>();
    p->Name = std::move(name);
    p->Extends = std::move(extends);
    return p;
  }
  // The arguments are stored even for a raw instance; the flag changes how they are treated, not
  // whether they are kept.
  static std::shared_ptr<TypeGenericInstance> Instance(std::string name, std::vector<TypePtr> args, bool raw = false) {
    auto g = std::make_shared<TypeGenericInstance>();
    g->Type = Ref(std::move(name));
    for (auto& a : args) g->TypeArguments.push_back(a);
    g->IsRaw = raw;
    return g;
  }
};

TEST(Generics, UniqueNamesAndCompare) {
  auto wildcard = std::make_shared<TypeWildcard>();
  wildcard->DescendantOf = Pointer(Ref("java/lang/Number"));
  EXPECT_EQ(GenericFixture::Instance("java/util/List", {Pointer(Ref("java/lang/String"))})->TypeName(),
            "java/util/List<java/lang/String>");
  EXPECT_EQ(GenericFixture::Instance("java/util/List", {wildcard})->TypeName(),
            "java/util/List<descendant of java/lang/Number>");
  // An array has no name of its own, so its element and index types are spelled out, without the
  // size that String appends. Arguments are joined by a comma with no space.
  EXPECT_EQ(GenericFixture::Instance("java/util/Map", {Pointer(Ref("java/lang/String")), Array(TypeInteger32)})
                ->TypeName(),
            "java/util/Map<java/lang/String,array(primitive(int, 32, false), primitive(int, 32, false))>");
  auto mapArg = std::make_shared<TypeMap>();
  EXPECT_TRUE(errors::ContainsError(
      RaisedError([&] { (void)GenericFixture::Instance("java/util/List", {mapArg})->TypeName(); }),
      errors::ErrUnsupportedType));

  auto a = GenericFixture::Instance("p/L", {Ref("a")});
  auto ab = GenericFixture::Instance("p/L", {Ref("a"), Ref("b")});
  EXPECT_EQ(a->Compare(ab.get()), -1);
  EXPECT_EQ(ab->Compare(a.get()), 1);
  // IsRaw is ignored by Compare but not by String, which leaves out the arguments of a raw
  // instance. Two instances that compare equal can therefore print differently.
  EXPECT_EQ(a->Compare(GenericFixture::Instance("p/L", {Ref("a")}, true).get()), 0);
  EXPECT_EQ(a->String(), "genericInstance(reference(p/L), [reference(a)])");
  EXPECT_EQ(GenericFixture::Instance("p/L", {Ref("a")}, true)->String(), "genericInstance(reference(p/L), [])");

  auto lower = std::make_shared<TypeWildcard>(*wildcard);
  lower->AncestorOf = Ref("p/X");
  // With the same DescendantOf, a wildcard lacking AncestorOf sorts before one that has it.
  EXPECT_EQ(wildcard->Compare(lower.get()), -1);
}

TEST(Generics, Verify) {
  GenericFixture f;
  auto mapArg = std::make_shared<TypeMap>();
  auto variadic = [](TypePtr t) {
    auto v = std::make_shared<TypeVariadicParameter>();
    v->Type = std::move(t);
    return v;
  };
  auto wildcard = [](TypePtr upper) {
    auto w = std::make_shared<TypeWildcard>();
    w->DescendantOf = std::move(upper);
    return w;
  };
  struct Case {
    TypePtr type;
    ErrorPtr want;
  };
  // p/Pair declares two parameters, so one argument is a wrong count, while an empty list has its
  // own error, raw or not. A variadic parameter must wrap an array. The wildcard on p/NotResolved
  // passes, which shows that its bound is checked for its form and not looked up in the scope.
  const Case cases[] = {
      {GenericFixture::Param("T", Pointer(Ref("p/Object"))), nullptr},
      {GenericFixture::Param("T", Pointer(TypeInteger32)), errors::ErrNotATypeReference},
      {GenericFixture::Param("", Pointer(TypeInteger32)), errors::ErrMissingName},
      {GenericFixture::Param("T", nullptr), errors::ErrMissingType},
      {GenericFixture::Instance("p/Pair", {Pointer(Ref("p/Object"))}), errors::ErrCallHasIncorrectAmountOfParameters},
      {GenericFixture::Instance("p/List", {mapArg}), errors::ErrUnsupportedType},
      {GenericFixture::Instance("p/List", {}), errors::ErrMissingTypeParameters},
      {GenericFixture::Instance("p/List", {}, true), errors::ErrMissingTypeParameters},
      {GenericFixture::Instance("p/List", {Pointer(Ref("p/Object"))}), nullptr},
      {variadic(Array(TypeInteger32)), nullptr},
      {variadic(TypeInteger32), errors::ErrUnsupportedType},
      {variadic(nullptr), errors::ErrNotAType},
      {wildcard(nullptr), errors::ErrMissingType},
      {wildcard(TypeInteger32), errors::ErrUnsupportedType},
      {wildcard(Ref("p/NotResolved")), nullptr},
      {wildcard(Pointer(Ref("p/Object"))), nullptr},
  };
  for (const auto& c : cases) ExpectError(c.type->Verify(f.scope), c.want, KindName(c.type->KindId()).data());
}

TEST(Generics, ScopeVisitBindsParameters) {
  GenericFixture f;
  // The starting level is kept so that each visit can be shown to leave the scope balanced.
  const int levels = f.scope.CurrentScopeLevel();
  auto instance = GenericFixture::Instance("p/List", {TypeInteger64});
  // Visiting binds the parameter T to the argument, so a lookup of T gives the 64-bit integer
  // until ScopeExit removes the binding.
  ASSERT_EQ(instance->ScopeVisit(f.scope), nullptr);
  EXPECT_EQ(f.scope.Get("T")->Compare(TypeInteger64.get()), 0);
  instance->ScopeExit(f.scope);
  EXPECT_EQ(f.scope.CurrentScopeLevel(), levels);
  EXPECT_EQ(f.scope.Get("T"), nullptr);

  auto raw = GenericFixture::Instance("p/List", {Pointer(Ref("p/Object"))}, true);
  ASSERT_EQ(raw->ScopeVisit(f.scope), nullptr);
  // A raw instance opens three levels in one visit, and a single ScopeExit has to close them all.
  EXPECT_EQ(f.scope.CurrentScopeLevel(), levels + 3);
  EXPECT_EQ(f.scope.Get("T")->Compare(Pointer(Ref("p/Object")).get()), 0);
  raw->ScopeExit(f.scope);
  EXPECT_EQ(f.scope.CurrentScopeLevel(), levels);

  auto bad = GenericFixture::Instance("p/List", {Ref("p/Missing")});
  // A failing visit must close whatever it opened by itself, because no ScopeExit follows it.
  EXPECT_NE(bad->ScopeVisit(f.scope), nullptr);
  EXPECT_EQ(f.scope.CurrentScopeLevel(), levels);
}

TEST(Generics, VariadicAndWildcardMatching) {
  auto v = std::make_shared<TypeVariadicParameter>();
  v->Type = Array(TypeInteger32, TypeInteger64);
  EXPECT_EQ(v->NodeOrder(), 25);
  EXPECT_EQ(v->String(), "variadic(array(primitive(int, 32, false), primitive(int, 64, false), 0))");
  // The element type is taken out of the wrapped array, and it is the same type object, not a
  // copy.
  EXPECT_EQ(v->VariadicElementType().value, TypeInteger32);

  auto a = Struct("p/A");
  auto b = Struct("p/B");
  b->Inherits.push_back(Ref("p/A"));
  auto c = Struct("p/C");
  Scope scope = ScopeWith({a, b, c});
  auto w = std::make_shared<TypeWildcard>();
  w->DescendantOf = Ref("p/A");
  // An upper bound matches the bound itself, a struct that inherits from it, and a pointer to such
  // a struct. The explicit TypePtr gives the list one element type.
  for (const TypePtr& t : {TypePtr(Ref("p/A")), TypePtr(Ref("p/B")), TypePtr(Pointer(Ref("p/B")))}) {
    auto m = w->IsMatchingType(scope, t);
    ASSERT_TRUE(m.ok());
    EXPECT_TRUE(m.value) << t->String();
  }
  // An unrelated struct is an ordinary "no": the result is false and carries no error.
  auto m = w->IsMatchingType(scope, Ref("p/C"));
  ASSERT_TRUE(m.ok());
  EXPECT_FALSE(m.value);
}

TEST(ZeroValue, OfEachKind) {
  auto s = Struct("p/S");
  s->Declarations.push_back(Var("a", TypeInteger32));
  s->Declarations.push_back(Var("b", Pointer(TypeInteger32)));
  auto base = Struct("p/Base");
  base->Declarations.push_back(Var("x", TypeInteger64));
  auto derived = Struct("p/D");
  // Both fields have the same pointer type, so their names alone decide. "@p/Base" is filled with
  // the address of a zero p/Base, while "@@tmp" is left nil like other pointers.
  derived->Declarations.push_back(Var("@p/Base", Pointer(Ref("p/Base"))));
  derived->Declarations.push_back(Var("@@tmp", Pointer(Ref("p/Base"))));
  auto iface = Struct("p/I", Modifier(ModifierInterface | ModifierAbstract));
  auto e = std::make_shared<TypeEnum>();
  e->Name = "p/E";
  e->Enumerators.emplace();
  (*e->Enumerators)["RED"] = nullptr;
  (*e->Enumerators)["BLUE"] = nullptr;
  auto emptyEnum = std::make_shared<TypeEnum>();
  emptyEnum->Name = "p/Empty";
  auto u = std::make_shared<TypeUnion>();
  u->Name = "p/U";
  Scope scope = ScopeWith({s, base, derived, iface, e, emptyEnum, u});

  auto zero = [&scope](const TypePtr& t) {
    auto r = ZeroValue(scope, t);
    EXPECT_EQ(r.err, nullptr) << t->String();
    return r.value;
  };
  auto i32 = std::dynamic_pointer_cast<Literal>(zero(TypeInteger32));
  ASSERT_NE(i32, nullptr);
  EXPECT_EQ(i32->Value, "0");
  EXPECT_EQ(i32->Type, TypeInteger32);
  EXPECT_EQ(zero(TypeString64WithUTF8)->String(), "\"\"");
  // Booleans reuse the shared false constant, and the loop below expects the shared nil, so both
  // are checked by pointer.
  EXPECT_EQ(zero(TypeBoolean), defaultConstantFalse);
  EXPECT_EQ(zero(TypeFloat64)->String(), "0");
  auto fn = Func("");
  fn->Modifier = ModifierFunctionType;
  // These kinds have nil as zero value: an interface, a map, a pointer, a function type and an
  // array without a fixed size.
  for (const TypePtr& t : {TypePtr(Ref("p/I")), TypePtr(std::make_shared<TypeMap>()),
                           TypePtr(Pointer(TypeInteger32)), TypePtr(fn), TypePtr(Array(TypeInteger64))}) {
    EXPECT_EQ(zero(t), defaultNil) << t->String();
  }

  auto array = Array(TypeInteger64, TypeInteger64);
  array->Size = 3;
  auto ca = std::dynamic_pointer_cast<LiteralComposite>(zero(array));
  ASSERT_NE(ca, nullptr);
  EXPECT_EQ(ca->Type, array);
  ASSERT_EQ(ca->Values.size(), 3u);
  // The elements of a zero array are one shared node, not three copies. Changing one in place
  // would change them all, so a pass that edits elements must copy first.
  EXPECT_EQ(ca->Values[0], ca->Values[2]);

  auto sref = Ref("p/S");
  auto cs = std::dynamic_pointer_cast<LiteralComposite>(zero(sref));
  ASSERT_NE(cs, nullptr);
  // The composite keeps the reference it was asked for as its type, not the struct that the
  // reference resolves to.
  EXPECT_EQ(cs->Type, sref);
  EXPECT_EQ(cs->String(), "composite(reference(p/S), [fieldvalue(a, 0), fieldvalue(b, nil)])");
  EXPECT_EQ(zero(Ref("p/D"))->String(),
            "composite(reference(p/D), [fieldvalue(@p/Base, &(composite(reference(p/Base), [fieldvalue(x, 0)]))), "
            "fieldvalue(@@tmp, nil)])");
  // The zero of an enum is its first enumerator in name order, so BLUE is chosen although RED was
  // added first. An enum with no enumerators has nothing to choose and fails below.
  EXPECT_EQ(zero(Ref("p/E"))->String(), "composite(reference(p/E), [\"BLUE\"])");

  EXPECT_TRUE(errors::ContainsError(ZeroValue(scope, Ref("p/Empty")).err, errors::ErrMissingValue));
  EXPECT_TRUE(errors::ContainsError(ZeroValue(scope, Ref("p/U")).err, errors::ErrUnknownType));
}

TEST(ZeroValue, HugeArrayIsRefused) {
  Scope scope = NewScope();
  auto huge = Array(TypeIntegerUnsigned8, TypeInteger64);
  // That is 4294967296 elements. The operand is widened first because shifting a 32-bit int by 32
  // is undefined.
  huge->Size = uint64_t{1} << 32;
  EXPECT_TRUE(errors::ContainsError(ZeroValue(scope, huge).err, errors::ErrUnsupportedTypeSize));
  // The outer size of 2 is harmless, so the refusal has to come up from the inner array.
  auto nested = Array(huge, TypeInteger64);
  nested->Size = 2;
  EXPECT_TRUE(errors::ContainsError(ZeroValue(scope, nested).err, errors::ErrUnsupportedTypeSize));
}

TEST(ZeroValue, GenericInstance) {
  GenericFixture f;
  const int levels = f.scope.CurrentScopeLevel();
  auto instance = GenericFixture::Instance("p/List", {TypeInteger64});
  auto r = ZeroValue(f.scope, instance);
  ASSERT_EQ(r.err, nullptr);
  auto c = std::dynamic_pointer_cast<LiteralComposite>(r.value);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Type->KindId(), NodeKind::TypeGenericInstance);
  ASSERT_EQ(c->Values.size(), 1u);
  auto fv = std::dynamic_pointer_cast<ExpressionFieldValue>(c->Values[0]);
  ASSERT_NE(fv, nullptr);
  // The field is declared with type T, yet its zero is a 64-bit integer literal, so T was bound to
  // the argument while the fields were filled in. The level check after it shows that the binding
  // was undone.
  EXPECT_EQ(fv->Value->Compare(Lit("0", TypeInteger64).get()), 0);
  EXPECT_EQ(f.scope.CurrentScopeLevel(), levels);
}

TEST(IsZeroValue, Table) {
  Scope scope = NewScope();
  auto nil = std::make_shared<Nil>();
  struct Case {
    TypePtr type;
    ExpressionPtr value;
    bool want;
    ErrorPtr err;
  };
  // Integers are compared by exact text, so "00" and "-0" do not count as zero. The character '0'
  // is the digit, not the zero character. An untyped literal is accepted, but one typed
  // differently from the asked type is malformed data. The scope is empty, so the p/S reference is
  // judged without being looked up, while a struct node passed directly is refused.
  const Case cases[] = {
      {Ref("p/S"), nil, true, nullptr},
      {Ref("p/S"), std::make_shared<LiteralComposite>(), false, nullptr},
      {TypeInteger32, Lit("0", nullptr), true, nullptr},
      {TypeInteger32, Lit("00", nullptr), false, nullptr},
      {TypeInteger32, Lit("-0", TypeInteger32), false, nullptr},
      {TypeInteger32, nil, false, errors::ErrMalformedData},
      {TypeInteger32, Lit("0", TypeFloat64), false, errors::ErrMalformedData},
      {TypeFloat64, Lit("0", TypeFloat64), true, nullptr},
      {TypeFloat64, Lit("1", TypeFloat64), false, nullptr},
      {TypeBoolean, Lit("false", TypeBoolean), true, nullptr},
      {TypeString64WithUTF8, Lit("", nullptr), true, nullptr},
      {TypeCharacter32, Lit("'0'", TypeCharacter32), false, nullptr},
      {std::make_shared<TypeMap>(), nil, false, errors::ErrUnknownType},
      {Struct("p/S"), nil, false, errors::ErrUnknownType},
  };
  for (const auto& c : cases) {
    auto r = IsZeroValue(scope, c.type, c.value);
    ExpectError(r.err, c.err, c.type->String());
    // The flag is compared when no error is expected; in the error rows want is a filler.
    if (c.err == nullptr) {
      EXPECT_EQ(r.value, c.want) << c.type->String() << " " << c.value->String();
    }
  }
}

}  // namespace
}  // namespace quillmark::model::ast
