// The Go value writer over hand-built model types and values.
#include "language/golang/ast/generator.h"

#include <gtest/gtest.h>

#include "language/golang/ast/load.h"
#include "language/golang/ast/types.h"
#include "model/ast/test_nodes.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::golang::ast {
namespace {

namespace m = model::ast;
using namespace model::ast::testing;
using model::errors::ContainsError;

// The size is set after Array has built the node. The default 0 makes a slice, written "[]int"; 3
// makes the fixed-size "[3]int".
std::shared_ptr<m::TypeArray> Slice(m::TypePtr e, uint64_t size = 0) {
  auto t = Array(std::move(e), m::TypeInteger64);
  t->Size = size;
  return t;
}
m::ExpressionPtr L(std::string v, m::TypePrimitivePtr t) { return Lit(std::move(v), std::move(t)); }

// A scope with the struct types "fx/T" {A int; F float64; S string; P *T},
// "fx/Outer" {In T; N int64} and the interface "fx/I".
class GeneratorTest : public ::testing::Test {
 protected:
  // The generator writes for package "fx", so the fixture's own types appear without a qualifier.
  // T refers to itself through P by name, which the scope resolves only when a value is written.
  GeneratorTest() : g(NewScope(), "fx") {
    t = Struct("fx/T");
    t->Declarations = {Var("A", TypeInt), Var("F", m::TypeFloat64), Var("S", m::TypeString64WithUTF8),
                       Var("P", Pointer(Ref("fx/T")))};
    outer = Struct("fx/Outer");
    outer->Declarations = {Var("In", Ref("fx/T")), Var("N", m::TypeInteger64)};
    m::Modifier iface;
    iface.bits = 512;
    // The types are registered under the full names that Ref uses in the cases. Without these
    // entries, resolving a reference such as "fx/T" would fail.
    g.Scope.Add("fx/T", t);
    g.Scope.Add("fx/Outer", outer);
    g.Scope.Add("fx/I", Struct("fx/I", iface));
  }
  std::string Cast(const m::ExpressionPtr& v, const m::TypePtr& type) {
    auto [text, err] = g.LiteralCastToType(v, type);
    // The message is evaluated only when the check fails, so err is not dereferenced when it is
    // null.
    EXPECT_EQ(err, nullptr) << err->Message();
    return text;
  }
  Generator g;
  std::shared_ptr<m::TypeStruct> t, outer;
};

// The cases go through LiteralCastToType, so each expected text includes the outer conversion
// where one is needed. Elements and fields inside a composite show the plain Literal form: 1 is
// written bare in "&T{A: 1, P: nil}", although a 64-bit integer alone would be "int64(1)".
TEST_F(GeneratorTest, ValueForms) {
  struct Case {
    m::TypePtr type;
    m::ExpressionPtr value;
    std::string want;
  };
  // The byte row shows two steps: primitive() turns the code 65 into 'A', and the outer conversion
  // makes it "byte('A')". In the []byte row the same step leaves 'h' bare, as the slice type fixes
  // it. The map row expects "x" before "a", so entries keep the given order and are not sorted. In
  // the last struct row, N and the zero fields of the inner T vanish, but P stays as nil.
  const Case cases[] = {
      {TypeInt, L("5", m::TypeInteger64), "5"},
      {m::TypeInteger64, L("-7", m::TypeInteger64), "int64(-7)"},
      {TypeUInt, L("5", m::TypeIntegerUnsigned64), "uint(5)"},
      {m::TypeIntegerUnsigned8, L("200", m::TypeIntegerUnsigned8), "uint8(200)"},
      {m::TypeCharacterUnsigned8, L("65", m::TypeCharacterUnsigned8), "byte('A')"},
      {m::TypeCharacter32, L("10", m::TypeCharacter32), "'\\n'"},
      {m::TypeCharacter32, L("120", m::TypeCharacter32), "'x'"},
      {m::TypeCharacter32, L("'x'", m::TypeCharacter32), "'x'"},
      {m::TypeCharacter32, L("55296", m::TypeCharacter32), "rune(55296)"},
      {m::TypeCharacter32, L("'\\ud800'", m::TypeCharacter32), "rune(55296)"},
      {m::TypeCharacter32, L("-1", m::TypeCharacter32), "rune(-1)"},
      {m::TypeFloat64, L("1.5", m::TypeFloat64), "1.5"},
      {m::TypeFloat64, L("3", m::TypeFloat64), "3.0"},
      {m::TypeFloat32, L("NaN", m::TypeFloat32), "float32(math.NaN())"},
      {m::TypeFloat64, L("+Inf", m::TypeFloat64), "math.Inf(1)"},
      {m::TypeFloat64, L("Inf", m::TypeFloat64), "math.Inf(1)"},
      {m::TypeFloat64, L("-Inf", m::TypeFloat64), "math.Inf(-1)"},
      // A Go constant -0.0 is 0: negative zero is made at run time.
      {m::TypeFloat32, L("-0.0", m::TypeFloat32), "float32(math.Copysign(0, -1))"},
      {m::TypeFloat64, L("-0", m::TypeFloat64), "math.Copysign(0, -1)"},
      {m::TypeFloat64, L("-0.5", m::TypeFloat64), "-0.5"},
      {m::TypeBoolean, L("true", m::TypeBoolean), "true"},
      {m::TypeString64WithUTF8, L("a\"b", m::TypeString64WithUTF8), "\"a\\\"b\""},
      {m::TypeString64WithUTF8, L("a\xff", m::TypeString64WithUTF8), "\"a\\xff\""},
      // One solver character per byte: U+00FF and U+0082 are the bytes 0xff
      // and 0x82; a larger code point keeps the text as it is.
      {m::TypeString64WithUTF8, L("\u00ff\u00ff", m::TypeString64WithUTF8), "\"\\xff\\xff\""},
      {m::TypeString64WithUTF8, L("\x10\u0082", m::TypeString64WithUTF8), "\"\\x10\\x82\""},
      {m::TypeString64WithUTF8, L("\u00c3\u00bf", m::TypeString64WithUTF8), "\"\u00ff\""},
      {m::TypeString64WithUTF8, L("\u20ac", m::TypeString64WithUTF8), "\"\u20ac\""},
      {Pointer(Ref("fx/T")),
       Addr(Composite(Ref("fx/T"), {FV("A", L("1", m::TypeInteger64)), FV("F", L("0", m::TypeFloat64)),
                                    FV("S", L("", m::TypeString64WithUTF8)), FV("P", NilValue())})),
       "&T{A: 1, P: nil}"},
      {Pointer(Ref("fx/T")), NilValue(), "(*T)(nil)"},
      {Slice(TypeInt), NilValue(), "[]int(nil)"},
      {Map(m::TypeString64WithUTF8, TypeInt),
       Composite(Map(m::TypeString64WithUTF8, TypeInt),
                 {KV(L("x", m::TypeString64WithUTF8), L("1", m::TypeInteger64)),
                  KV(L("a", m::TypeString64WithUTF8), L("2", m::TypeInteger64))}),
       "map[string]int{\"x\": 1, \"a\": 2}"},
      {Slice(m::TypeCharacterUnsigned8),
       Composite(Slice(m::TypeCharacterUnsigned8),
                 {L("104", m::TypeCharacterUnsigned8), L("0", m::TypeCharacterUnsigned8)}),
       "[]byte{'h', '\\x00'}"},
      {Slice(TypeInt, 3),
       Composite(Slice(TypeInt, 3), {L("1", m::TypeInteger64), L("2", m::TypeInteger64), L("3", m::TypeInteger64)}),
       "[3]int{1, 2, 3}"},
      {Ref("fx/Outer"),
       Composite(Ref("fx/Outer"),
                 {FV("In", Composite(Ref("fx/T"), {FV("A", L("0", m::TypeInteger64)), FV("F", L("2.5", m::TypeFloat64)),
                                                   FV("S", L("", m::TypeString64WithUTF8)), FV("P", NilValue())})),
                  FV("N", L("0", m::TypeInteger64))}),
       "Outer{In: T{F: 2.5, P: nil}}"},
      {Pointer(TypeInt), Addr(L("4", m::TypeInteger64)), "func() *int { v := 4; return &v }()"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cast(c.value, c.type), c.want) << c.type->String();
  }
  // The generator is shared by all cases, so this set is the sum of them. Only NaN, the infinities
  // and negative zero call for a package; the types of "fx" add nothing because that is the
  // current package.
  EXPECT_EQ(g.UsedPackages, std::set<std::string>{"math"});
}

// Each case must end in an error and not in partial text. They cover a nil for a type without one,
// a literal of the wrong kind, missing fields, a composite of another type, and number texts that
// hold code.
TEST_F(GeneratorTest, ValueFailures) {
  struct Case {
    m::TypePtr type;
    m::ExpressionPtr value;
    base::ErrorPtr want;
  };
  // The composite of []string given for []int has no elements, so it is the type comparison that
  // fails, not an element. The text "1); os.Exit(1" is stopped at its closing parenthesis, and "1
  // + f()" at its first space. The interface case fails although its value is nil, because the
  // type is checked first.
  const Case cases[] = {
      {Slice(TypeInt, 3), NilValue(), model::errors::ErrTypeDoesNotSupportNilValues},
      {m::TypeString64WithUTF8, L("1", m::TypeInteger64), model::errors::ErrMalformedData},
      {m::TypeBoolean, L("yes", m::TypeBoolean), model::errors::ErrNotABooleanValue},
      {Ref("fx/I"), NilValue(), model::errors::ErrUnsupportedType},
      // A composite that leaves out an integer or a pointer field.
      {Ref("fx/T"), Composite(Ref("fx/T"), {FV("F", L("0", m::TypeFloat64)), FV("S", L("", m::TypeString64WithUTF8)),
                                            FV("P", NilValue())}),
       model::errors::ErrMalformedData},
      {Ref("fx/T"), Composite(Ref("fx/T"), {FV("A", L("0", m::TypeInteger64)), FV("F", L("0", m::TypeFloat64)),
                                            FV("S", L("", m::TypeString64WithUTF8))}),
       model::errors::ErrMalformedData},
      {Slice(TypeInt), Composite(Slice(m::TypeString64WithUTF8), {}), model::errors::ErrMalformedData},
      // Value texts that are no numbers never become code.
      {TypeInt, L("1); os.Exit(1", m::TypeInteger64), model::errors::ErrMalformedData},
      {m::TypeFloat64, L("1 + f()", m::TypeFloat64), model::errors::ErrMalformedData},
  };
  for (const auto& c : cases) {
    auto [text, err] = g.LiteralCastToType(c.value, c.type);
    // ASSERT ends the test here when no error came back, since the next check dereferences err.
    ASSERT_NE(err, nullptr) << c.type->String() << " gave " << text;
    // The generator wraps its errors as internal ones, so the test searches the error for the
    // expected one and does not compare the two directly.
    EXPECT_TRUE(ContainsError(err, c.want)) << err->Message();
  }
}

// Both kinds of result share one table: the expected text is either the Go type or a part of the
// error message.
TEST_F(GeneratorTest, TypeForms) {
  struct Case {
    m::TypePtr type;
    std::string want;  // or the error's text
  };
  // The two "fx/I" rows differ on purpose: the reference is written by name without a lookup,
  // while the type taken out of the scope is an interface and fails. The 8-bit character and the
  // 8-bit unsigned integer must stay apart as byte and uint8, although they are the same type in
  // Go.
  const Case cases[] = {
      {Slice(m::TypeCharacterUnsigned8), "[]byte"},
      {Slice(m::TypeIntegerUnsigned8), "[]uint8"},
      {TypeInt, "int"},
      {Slice(TypeInt, 3), "[3]int"},
      {Map(m::TypeString64WithUTF8, Slice(TypeInt)), "map[string][]int"},
      {Pointer(Ref("fx/T")), "*T"},
      {Ref("example/p/T"), "p.T"},
      {Ref("go-lib/T"), "lib.T"},
      {m::NewTypePrimitive(m::TypePrimitiveKind::Int, 0, false), "unsupported type size"},
      {m::NewTypePrimitive(m::TypePrimitiveKind::Char, 16, true), "unsupported type size"},
      {Ref("fx/I"), "I"},  // a reference is written by name
      {g.Scope.GetType("fx/I").value, "unknown type"},
      {std::make_shared<m::TypeAlias>(), "unknown type"},
  };
  // This must come before the loop, because the first use of a path fixes its qualifier. Without
  // the entry, the name would be derived from the path "go-lib" and not be "lib".
  g.PackageNames["go-lib"] = "lib";
  for (const auto& c : cases) {
    auto [text, err] = g.ConvertSymbolicTypeToGoType(c.type);
    // A case that should fail but succeeds is caught by the other branch, because the written type
    // does not equal the error text.
    if (err != nullptr) {
      EXPECT_NE(err->Message().find(c.want), std::string::npos) << c.type->String() << ": " << err->Message();
    } else {
      EXPECT_EQ(text, c.want) << c.type->String();
    }
  }
  // Only packages other than "fx" appear, and the cases that failed leave no path behind.
  EXPECT_EQ(g.UsedPackages, (std::set<std::string>{"example/p", "go-lib"}));
  // Written for a test file of example/p itself, the type is unqualified.
  Generator own(NewScope(), "example/p");
  EXPECT_EQ(own.ConvertSymbolicTypeToGoType(Ref("example/p/T")).value, "T");
  // A type of the file's own package must not mark that package as used, since a file cannot
  // import its own package.
  EXPECT_TRUE(own.UsedPackages.empty());
}

// The order of the calls matters, as names are given out on first use: had b/util come first, it
// would be "util" and a/util "util2".
TEST_F(GeneratorTest, QualifiersOfPackagesNamedAlike) {
  // Existing imports are recorded before any type is written, so that their names are fixed before
  // other packages choose theirs.
  g.UseExistingImport("x/u", "uu");
  g.UseExistingImport("y/dot", ".");
  EXPECT_EQ(g.ConvertSymbolicTypeToGoType(Ref("a/util/A")).value, "util.A");
  EXPECT_EQ(g.ConvertSymbolicTypeToGoType(Ref("b/util/B")).value, "util2.B");
  // A second type from a/util reuses the stored qualifier and does not get a new number.
  EXPECT_EQ(g.ConvertSymbolicTypeToGoType(Ref("a/util/C")).value, "util.C");
  EXPECT_EQ(g.ConvertSymbolicTypeToGoType(Ref("x/u/D")).value, "uu.D");
  EXPECT_EQ(g.ConvertSymbolicTypeToGoType(Ref("y/dot/E")).value, "E");
  // A user package named like a package the tests need never takes its name.
  EXPECT_EQ(g.ConvertSymbolicTypeToGoType(Ref("my/assert/F")).value, "assert2.F");
  // The testify package gets its plain name although my/assert was used earlier, because that name
  // was reserved for it.
  EXPECT_EQ(g.Qualifier(TestifyAssertPath), "assert");
  // Only the two renamed packages need an explicit name. a/util and testify use their own names,
  // and x/u and y/dot are already imported by the file.
  EXPECT_EQ(g.ImportNames(), (std::map<std::string, std::string>{{"b/util", "util2"}, {"my/assert", "assert2"}}));
}

TEST_F(GeneratorTest, CastDecision) {
  // A reference to int answers before the text is looked at, so even "nil" asks for no conversion.
  EXPECT_FALSE(g.IsCastNecessary(TypeInt, "nil"));
  EXPECT_TRUE(g.IsCastNecessary(TypeUInt, "5"));
  EXPECT_TRUE(g.IsCastNecessary(m::TypeCharacterUnsigned8, "'A'"));
  // A character constant is a rune by default in Go, so only the 8-bit character in the check
  // above needs a conversion.
  EXPECT_FALSE(g.IsCastNecessary(m::TypeCharacter32, "'A'"));
  EXPECT_FALSE(g.IsCastNecessary(Ref("fx/T"), "T{}"));
  // The same reference gives both answers: for a struct type the written text decides, and only a
  // bare nil needs a type around it.
  EXPECT_TRUE(g.IsCastNecessary(Ref("fx/T"), "nil"));
  // The cast to void is needed because the result is marked nodiscard. An unknown reference must
  // raise, as the bool cannot carry the error.
  EXPECT_THROW((void)g.IsCastNecessary(Ref("fx/Missing"), "1"), base::InternalFailure);
}

}  // namespace
}  // namespace quillmark::language::golang::ast
