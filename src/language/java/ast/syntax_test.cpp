// Tests of the records, interfaces and operations of the Java syntax tree.
#include "language/java/ast/syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

namespace quillmark::language::java::ast {
namespace {

// Checks the syntax tree's interface membership, downcasts, spellings, equality rules, position
// packing, child walk and chain destruction on small hand-built nodes, without reading Java
// source. The dotted-text helpers split a name into segments and link them into Name or
// ClassOrInterfaceType chains, which the equality tests then compare. Each test builds its own
// nodes, so no state passes between tests and their order is free. Tests with many inputs run
// through a table and attach the row to the failure message.
std::vector<std::string> parts(const std::string& dotted) {
  std::vector<std::string> out;
  std::size_t begin = 0;
  // For "a.b.C", begin moves 0, 2, 4 and the loop adds a and b; the condition fails once no dot is
  // left.
  for (std::size_t dot; (dot = dotted.find('.', begin)) != std::string::npos; begin = dot + 1) {
    out.push_back(dotted.substr(begin, dot - begin));
  }
  // The rest after the last dot is added even when it is empty, so the result has at least one
  // element and the chain builders return a non-null node.
  out.push_back(dotted.substr(begin));
  return out;
}

// a.b.C as a chain of Names, each qualified by the one before.
std::shared_ptr<Name> MakeName(const std::string& dotted) {
  std::shared_ptr<Name> out;
  for (const auto& part : parts(dotted)) {
    auto n = std::make_shared<Name>();
    n->Identifier = part;
    // std::exchange makes n the new head and hands back the old one as its qualifier. For "a.b.C"
    // the head ends as C, pointing to b, which points to a; the first segment gets a null
    // qualifier.
    n->Qualifier = std::exchange(out, n);
  }
  return out;
}

// a.B as a class type: each part a ClassOrInterfaceType scoped by the one before.
std::shared_ptr<ClassOrInterfaceType> MakeClassType(const std::string& dotted) {
  std::shared_ptr<ClassOrInterfaceType> out;
  for (const auto& part : parts(dotted)) {
    auto t = std::make_shared<ClassOrInterfaceType>();
    t->Name = std::make_shared<SimpleName>();
    t->Name->Identifier = part;
    // Same linking as in MakeName: the returned node is the last segment, which is where Equal
    // starts comparing before it moves outwards through Scope.
    t->Scope = std::exchange(out, t);
  }
  return out;
}

// Membership follows from the base classes given in records.def, so adding a record or changing
// its bases means updating these counts. A record counts for inherited interfaces too: a
// LiteralExpr is also counted under Expression.
TEST(JavaSyntax, InterfaceMembership) {
  // The members of each interface, counted over all kinds.
  struct Case {
    const char* name;
    bool (*member)(Kind);
    int count;
  };
  const Case cases[] = {
      {"AnnotationExpr", Implements<AnnotationExpr>, 3},   {"BodyDeclaration", Implements<BodyDeclaration>, 12},
      {"Expression", Implements<Expression>, 35},          {"LiteralExpr", Implements<LiteralExpr>, 8},
      {"ModuleDirective", Implements<ModuleDirective>, 5}, {"ReferenceType", Implements<ReferenceType>, 3},
      {"Statement", Implements<Statement>, 22},            {"Type", Implements<Type>, 10},
      {"TypeDeclaration", Implements<TypeDeclaration>, 4}, {"CallableDeclaration", Implements<CallableDeclaration>, 2},
      {"LiteralStringValueExpr", Implements<LiteralStringValueExpr>, 6},
  };
  for (const auto& c : cases) {
    int count = 0;
    // The bound is inclusive, and a kind numbered above UnknownType would not be counted.
    for (int k = 0; k <= static_cast<int>(Kind::UnknownType); ++k) count += c.member(static_cast<Kind>(k)) ? 1 : 0;
    EXPECT_EQ(count, c.count) << c.name;
  }
  EXPECT_TRUE(Implements<Expression>(Kind::NewLine));
  EXPECT_TRUE(Implements<BodyDeclaration>(Kind::NewLine));
  EXPECT_TRUE(Implements<Type>(Kind::ArrayType));
  EXPECT_FALSE(Implements<ReferenceType>(Kind::PrimitiveType));
  EXPECT_FALSE(Implements<Expression>(Kind::ImplicitDeclaration));
  EXPECT_EQ(KindName(Kind::MethodCallExpr), "MethodCallExpr");
  // KindName indexes an array by the kind's number, so a name far down the list also shows that
  // the array and the enumeration have stayed in step.
  EXPECT_EQ(KindName(Kind::UnknownType), "UnknownType");
}

TEST(JavaSyntax, CheckedDowncasts) {
  auto line = std::make_shared<NewLine>();
  ExpressionPtr asExpression = line;
  BodyDeclarationPtr asMember = line;
  NodePtr asNode = line;
  EXPECT_EQ(As<NewLine>(asExpression).get(), line.get());
  EXPECT_EQ(As<NewLine>(asMember).get(), line.get());
  EXPECT_EQ(As<NewLine>(asNode).get(), line.get());  // from the virtual base
  EXPECT_EQ(As<BinaryExpr>(asExpression), nullptr);
  // A null pointer gives null before its kind is read.
  EXPECT_EQ(As<BinaryExpr>(ExpressionPtr()), nullptr);
  const Node& constNode = *line;
  EXPECT_EQ(As<NewLine>(&constNode), line.get());
  std::shared_ptr<const Node> constPtr = line;
  // Constness must carry over from the source pointer to the result; this is checked at compile
  // time.
  static_assert(std::is_same_v<decltype(As<NewLine>(constPtr)), std::shared_ptr<const NewLine>>);
  EXPECT_EQ(As<NewLine>(constPtr).get(), line.get());
  // This pointer owns the node as well and has to go, or it would keep the node alive and hide a
  // downcast that does not share ownership.
  constPtr.reset();
  // A downcast shares ownership.
  auto kept = As<NewLine>(asNode);
  line.reset();
  asExpression.reset();
  asMember.reset();
  asNode.reset();
  // By now kept is the sole owner, so the read is valid only because As builds its result on the
  // source pointer's reference count.
  EXPECT_EQ(kept->kind, Kind::NewLine);
}

TEST(JavaSyntax, EnumerationSpellings) {
  EXPECT_EQ(String(ModifierKeyword::Public), "public");
  EXPECT_EQ(String(ModifierKeyword::None), "");
  EXPECT_EQ(String(AssignExprOperator::UnsignedRightShift), ">>>=");
  EXPECT_EQ(String(BinaryExprOperator::NotEquals), "!=");
  EXPECT_EQ(String(UnaryExprOperator::PostfixDecrement), "post--");
  EXPECT_EQ(String(SwitchEntryType::ThrowsStatement), "throws_statement");
  EXPECT_EQ(String(ArrayTypeOrigin::Type), "type");
  EXPECT_EQ(String(PrimitiveTypePrimitive::Character), "Character");
}

TEST(JavaSyntax, Modifiers) {
  auto mod = [](ModifierKeyword k) {
    auto m = std::make_shared<Modifier>();
    m->Keyword = k;
    return m;
  };
  const Modifiers publicAbstract = {mod(ModifierKeyword::Public), mod(ModifierKeyword::Abstract)};
  EXPECT_TRUE(IsAbstract(publicAbstract));
  EXPECT_FALSE(IsStatic(publicAbstract));
  EXPECT_TRUE(IsStatic({mod(ModifierKeyword::Static)}));
  EXPECT_FALSE(IsAbstract({}));
  EXPECT_FALSE(IsStatic({}));
}

TEST(JavaSyntax, NamesAndEquality) {
  EXPECT_EQ(FullyQualifiedName(*MakeName("java.util.List")), "java.util.List");
  EXPECT_EQ(FullyQualifiedName(*MakeName("C")), "C");

  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // Comparison runs from the simple name outwards and stops when either side has no more scope.
  // "a.B" and "B" match on B and then end, giving true; "x.a.B" and "y.a.B" match on B and a, then
  // differ on x and y. The relation is therefore not transitive: a.B equals B and B equals c.B,
  // yet a.B does not equal c.B.
  const Case cases[] = {
      {"a.B", "c.B", false}, {"a.B", "B", true},        {"B", "a.B", true},
      {"x.a.B", "y.a.B", false}, {"java.util.List", "List", true}, {"A", "B", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Equal(*MakeClassType(c.a), *MakeClassType(c.b)), c.equal) << c.a << " " << c.b;
  }
  // Type arguments are not compared: B<String> equals B<Integer>.
  auto withString = MakeClassType("B");
  withString->TypeArguments = std::vector<TypePtr>{MakeClassType("String")};
  auto withInteger = MakeClassType("B");
  withInteger->TypeArguments = std::vector<TypePtr>{MakeClassType("Integer")};
  EXPECT_TRUE(Equal(*withString, *withInteger));

  auto array = std::make_shared<ArrayType>();
  // An array against a class type is false in both argument orders, since exactly one side is a
  // ClassOrInterfaceType.
  EXPECT_FALSE(ReferenceTypesEqual(*array, *MakeClassType("B")));
  EXPECT_FALSE(ReferenceTypesEqual(*MakeClassType("B"), *array));
  EXPECT_TRUE(ReferenceTypesEqual(*MakeClassType("a.B"), *MakeClassType("B")));
}

TEST(JavaSyntax, ImportEquality) {
  auto import = [](std::shared_ptr<Name> name, bool isStatic) {
    auto i = std::make_shared<ImportDeclaration>();
    i->Name = std::move(name);
    i->IsStatic = isStatic;
    return i;
  };
  // The code builder writes one unqualified Name holding the dotted text.
  auto built = [](const char* text) {
    auto n = std::make_shared<Name>();
    n->Identifier = text;
    return n;
  };
  // Both qualifiers are null here and so compare equal, which leaves the identifier and the flags
  // to decide.
  EXPECT_TRUE(Equal(*import(built("java.util.List"), false), *import(built("java.util.List"), false)));
  EXPECT_TRUE(Equal(*import(built("java.util.List"), true), *import(built("java.util.List"), true)));
  EXPECT_FALSE(Equal(*import(built("java.util.List"), true), *import(built("java.util.List"), false)));
  // Read twice from source, each name has a qualifier record of its own.
  EXPECT_FALSE(Equal(*import(MakeName("java.util.List"), false), *import(MakeName("java.util.List"), false)));
  // Equal compares qualifiers by pointer, so using one Name in both imports makes them the same
  // record and the result true.
  auto shared = MakeName("java.util.List");
  EXPECT_TRUE(Equal(*import(shared, false), *import(shared, false)));
}

TEST(JavaSyntax, CompactFileRange) {
  constexpr int64_t kLimit = int64_t{1} << 24;
  model::ast::location::FileSet files;
  auto pack = [&](int64_t bl, int64_t bc, int64_t el, int64_t ec) {
    return Range{bl, bc, el, ec}.CompactFileRange(&files, "A.java");
  };
  const auto one = pack(1, 1, 1, 1);
  EXPECT_EQ(one.Start.Word(), uint64_t(kLimit) + 2);
  EXPECT_EQ(one.End.Word(), uint64_t(kLimit) + 2);
  EXPECT_EQ(one.Start.File(), 0);
  // 2^24 - 2 is the largest column accepted: stored plus one, it just fills the 24 bits. One more
  // would spill into the line, which the first rows below expect to be refused.
  const auto wide = pack(3, 7, 9, kLimit - 2);
  EXPECT_EQ(wide.End.Line(), 9);
  EXPECT_EQ(wide.End.Column(), kLimit - 2);
  EXPECT_EQ(wide.Start.Column(), 7);
  EXPECT_FALSE(files.Files.has_value());  // the file is not added

  struct Case {
    Range range;
    const char* raised;
  };
  // The rows put the bad value in the begin or the end, so both are shown to be checked; {1, 1, 1,
  // -5} packs its begin and fails only on its end.
  const Case cases[] = {
      {{1, 1, 1, kLimit - 1}, "too many columns"},
      {{1, kLimit - 1, 1, 1}, "too many columns"},
      {{kLimit, 1, 1, 1}, "too many lines"},
      {{1, 1, kLimit, 1}, "too many lines"},
      {{kLimit, kLimit, 1, 1}, "too many lines"},  // lines are checked first
      {{-1, 1, 1, 1}, "negative line or column"},
      {{1, -1, 1, 1}, "negative line or column"},
      {{1, 1, 1, -5}, "negative line or column"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raised);
    try {
      (void)c.range.CompactFileRange(&files, "A.java");
      ADD_FAILURE() << "no raise";
    } catch (const base::InternalFailure& e) {
      // Comparing the exact text also shows which check fired first when a position breaks two
      // limits.
      EXPECT_EQ(base::ErrorText(e.error()), c.raised);
    }
  }
  const auto location = Range{2, 3, 4, 5}.Location();
  EXPECT_EQ(location.String(), "2:3-4:5");
}

TEST(JavaSyntax, ChildWalkInFieldOrder) {
  auto call = std::make_shared<MethodCallExpr>();
  call->Scope = std::make_shared<ThisExpr>();
  call->Name = std::make_shared<SimpleName>();
  // The null in the middle checks that a skipped element still uses up its index: the integer
  // literal is reported at 2, not 1.
  call->Arguments = {std::make_shared<NullLiteralExpr>(), nullptr, std::make_shared<IntegerLiteralExpr>()};
  std::string walked;
  ForEachChild(*call, [&](std::string_view field, std::ptrdiff_t index, const NodePtr& child) {
    walked += std::string(field) + "[" + std::to_string(index) + "]=" + std::string(KindName(child->kind)) + " ";
  });
  // Scope comes before Name and Arguments because the walk follows the field order of records.def,
  // not the order of assignment above.
  EXPECT_EQ(walked, "Scope[-1]=ThisExpr Name[-1]=SimpleName Arguments[0]=NullLiteralExpr Arguments[2]=IntegerLiteralExpr ");
}

TEST(JavaSyntax, SharedChainLinksSurviveTheirParent) {
  // A link of a left chain that another tree holds is kept alive.
  auto inner = std::make_shared<BinaryExpr>();
  inner->Left = std::make_shared<NullLiteralExpr>();
  {
    auto outer = std::make_shared<BinaryExpr>();
    // The copy gives inner a second owner. When outer is destroyed, its destructor finds a use
    // count of 2 and stops; without that check it would move inner's Left out and leave it null.
    outer->Left = inner;
  }
  // ASSERT ends the test here on failure, so the next line does not dereference null.
  ASSERT_NE(inner->Left, nullptr);
  EXPECT_EQ(inner->Left->kind, Kind::NullLiteralExpr);
}

}  // namespace
}  // namespace quillmark::language::java::ast
