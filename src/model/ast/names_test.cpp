/*
 * Pins how qualified names are split, joined, marked and mangled. A single slash parts package
 * segments and a double slash parts a type from its member, so java/lang/String//nativeCharAt is
 * nativeCharAt of String in java/lang. The first two tests take names apart, the third builds
 * them, and the last two cover the @@ and @ prefixes and the hash suffix behind an exclamation
 * mark. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "model/ast/kinds.h"
#include "model/ast/names.h"
#include "model/ast/test_nodes.h"

namespace quillmark::model::ast {
namespace {

using Pair = std::pair<std::string, std::string>;

TEST(QualifiedNames, ExamplesOfAMemberAndATopLevelName) {
  const std::string member = "java/lang/String//nativeCharAt";
  const std::string top = "java/lang/Object";
  EXPECT_EQ(FunctionName(member), "nativeCharAt");
  EXPECT_EQ(FunctionName(top), "Object");
  EXPECT_EQ(SymbolPackageAndRootClassName(member), Pair("java/lang", "String"));
  EXPECT_EQ(SymbolPackageAndRootClassName(top), Pair("java/lang", "Object"));
  EXPECT_EQ(PathToSymbol(member), "java/lang/String");
  // The path stops at the last separator of either sort: a member's path is its type, a top-level
  // name's path is its package.
  EXPECT_EQ(PathToSymbol(top), "java/lang");
  EXPECT_EQ(SymbolName(member), "String//nativeCharAt");
  EXPECT_EQ(SymbolName(top), "Object");
  EXPECT_EQ(SymbolPackage(member), "java/lang");
  EXPECT_EQ(SymbolPackage(top), "java/lang");
  EXPECT_EQ(SymbolPackageName(member), "lang");
  EXPECT_EQ(SymbolPackageName(top), "lang");
  EXPECT_EQ(SymbolPackageAndName(member), Pair("java/lang", "String//nativeCharAt"));
  EXPECT_EQ(SymbolPackageAndName(top), Pair("java/lang", "Object"));
  EXPECT_EQ(SymbolDeclaringClass(member), "java/lang/String");
  // A top-level name counts as its own declaring class, so the result differs here from
  // PathToSymbol.
  EXPECT_EQ(SymbolDeclaringClass(top), "java/lang/Object");
  EXPECT_FALSE(DeclaredInPackageScope(member));
  EXPECT_TRUE(DeclaredInPackageScope(top));
}

TEST(QualifiedNames, NamesWithoutPackage) {
  EXPECT_EQ(FunctionName("main"), "main");
  // Package and type are both dropped, so two unrelated symbols can share a function name; it does
  // not identify a symbol.
  EXPECT_EQ(FunctionName("a/T//x"), FunctionName("b/x"));
  EXPECT_EQ(SymbolPackage("T//m"), "");
  EXPECT_EQ(SymbolPackageName("T//m"), "");
  EXPECT_EQ(SymbolPackageAndName("T//m"), Pair("", "T//m"));
  EXPECT_EQ(PathToSymbol("main"), "");
  EXPECT_EQ(PackageName("java/util/concurrent"), "concurrent");
}

TEST(QualifiedNames, Joins) {
  EXPECT_EQ(JoinDeclarationAndIdentifier(*testing::Pkg(""), "x"), "x");
  EXPECT_EQ(JoinDeclarationAndIdentifier(*testing::Pkg("java/lang"), "String"), "java/lang/String");
  EXPECT_EQ(JoinDeclarationAndIdentifier(*testing::Struct("java/lang/String"), "length"), "java/lang/String//length");
  EXPECT_EQ(JoinPackageAndIdentifier("", "x"), "x");
  EXPECT_EQ(JoinPackageAndIdentifier("p", "x"), "p/x");
  EXPECT_EQ(JoinSymbolAndIdentifier("p/T", "x"), "p/T//x");
}

TEST(QualifiedNames, ReservedAndInheritedNames) {
  EXPECT_EQ(ReservedIdentifier("constructor"), "@@constructor");
  EXPECT_TRUE(IsReservedIdentifier("@@constructor"));
  EXPECT_EQ(TrimReservedIdentifierPrefix("@@constructor"), "constructor");
  EXPECT_EQ(TrimReservedIdentifierPrefix("plain"), "plain");
  EXPECT_EQ(InheritedFieldName("java/lang/Object"), "@java/lang/Object");
  EXPECT_TRUE(IsInheritedFieldName("@java/lang/Object"));
  // The reserved prefix also starts with @, so testing the first character alone would give the
  // wrong answer here.
  EXPECT_FALSE(IsInheritedFieldName("@@constructor"));
  EXPECT_FALSE(IsInheritedFieldName(""));
}

TEST(Mangling, HashAndSplit) {
  EXPECT_EQ(ManglingHash(""), "d41d8cd98f00b204e9800998ecf8427e");
  const std::string hash = ManglingHash("int,java.lang.String");
  EXPECT_EQ(hash, "f494daf6f579f03672aa2af8ef2b8f12");
  EXPECT_EQ(ManglingHash(std::string(1000, 'x')).size(), ManglingHashLength);

  const std::string mangled = MangledName("java/lang/String//String", hash);
  EXPECT_EQ(mangled, "java/lang/String//String!f494daf6f579f03672aa2af8ef2b8f12");
  EXPECT_EQ(SplitMangledName(mangled), "java/lang/String//String");
  // A suffix of length 0 or 32 behind the mark is cut off; one of length 3, as in f!abc below,
  // leaves the name whole.
  EXPECT_EQ(SplitMangledName("f!"), "f");
  EXPECT_EQ(SplitMangledName("f!" + std::string(32, 'z')), "f");  // not checked to be hexadecimal
  EXPECT_EQ(SplitMangledName("f!abc"), "f!abc");
  EXPECT_EQ(SplitMangledName("f"), "f");
  EXPECT_TRUE(IsOverloadOf(mangled, "java/lang/String//String"));
  EXPECT_TRUE(IsOverloadOf("f", "f"));
  // The part before the mark is fg, which must equal f in full; a mere prefix match is not enough.
  EXPECT_FALSE(IsOverloadOf("fg!", "f"));
}

}  // namespace
}  // namespace quillmark::model::ast
