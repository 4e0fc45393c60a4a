/*
 * Checks generated-test records against a symbol's signature, and the checksum, ordering, type
 * filling and JSON form of their data. Small builders make literals, variables, problems and one
 * symbol, and the tests combine these into records that fit and records that break a rule. The
 * tests share no state with each other. Inside a test, records are often changed step by step, so
 * a later check depends on the changes made before it.
 */
#include "model/projecttest.h"

#include <gtest/gtest.h>

#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"

namespace quillmark::model {
namespace {

// The kind name has to be one that ParsePrimitiveKind accepts, because its result is unwrapped
// with no fallback.
std::shared_ptr<ast::TypePrimitive> prim(std::string kind, uint8_t size) {
  auto t = std::make_shared<ast::TypePrimitive>();
  t->Kind = ast::ParsePrimitiveKind(kind).value();
  t->Size = size;
  return t;
}

// The default type is built anew for each call that leaves it out, so two literals never share a
// type node by default. Passing nullptr gives a literal with no stated type, which the
// redundant-types test relies on.
std::shared_ptr<ast::Literal> lit(std::string value, ast::TypePrimitivePtr type = prim("int", 32)) {
  auto l = std::make_shared<ast::Literal>();
  l->Value = std::move(value);
  l->Type = std::move(type);
  return l;
}

std::shared_ptr<ast::Variable> var(std::string name, ast::TypePtr type) {
  auto v = std::make_shared<ast::Variable>();
  v->Name = std::move(name);
  v->Type = std::move(type);
  return v;
}

// pkg/F(a, b int32) int32, using the global pkg/G.
std::shared_ptr<Symbol> symbolWithGlobal() {
  auto s = std::make_shared<Symbol>();
  s->Function = std::make_shared<ast::Function>();
  s->Function->Name = "pkg/F";
  s->Function->Parameters.push_back(var("a", prim("int", 32)));
  s->Function->Parameters.push_back(var("b", prim("int", 32)));
  s->Function->Returns.push_back(var("", prim("int", 32)));
  // One global usage and two parameters mean that a fitting test carries 1 + 2 = 3 arguments, the
  // global's value included.
  s->GlobalUsages.push_back(var("pkg/G", prim("int", 32)));
  return s;
}

// Only the text and the severity are set, so an empty text gives a problem without a message.
std::shared_ptr<AnalyzeProblem> problem(std::string text, errors::ProblemSeverity severity) {
  auto p = std::make_shared<AnalyzeProblem>();
  p->Text = std::move(text);
  p->Severity = severity;
  return p;
}

// Starts from a test that fits, breaks one rule at a time in copies, then gives the original a
// result and takes that through its own rules.
TEST(ProjectTestVerifyTest, SignatureRules) {
  auto symbol = symbolWithGlobal();
  ast::Scope scope = ast::NewScope();
  ProjectTest t;
  t.Data.Arguments = ast::Expressions{lit("1"), lit("2"), lit("3")};
  EXPECT_EQ(t.Verify(scope, symbol), nullptr);
  // A missing symbol has to come back as an error instead of being dereferenced.
  EXPECT_TRUE(errors::ContainsError(t.Verify(scope, nullptr), errors::ErrMalformedData));

  ProjectTest two = t;
  // Two values match the parameters alone; the global's value is missing, so 2 is checked against
  // 3.
  two.Data.Arguments = ast::Expressions{lit("1"), lit("2")};
  EXPECT_TRUE(errors::ContainsError(two.Verify(scope, symbol), errors::ErrMalformedData));
  ProjectTest withReturn = t;
  // Return values belong to the result's data, so even a single one in the test's own data is
  // refused.
  withReturn.Data.ReturnArguments.push_back(lit("0"));
  EXPECT_TRUE(errors::ContainsError(withReturn.Verify(scope, symbol), errors::ErrMalformedData));
  ProjectTest withReceiver = t;
  // The symbol's function declares no receiver, so supplying one is a mismatch.
  withReceiver.Data.Receiver = lit("r");
  EXPECT_TRUE(errors::ContainsError(withReceiver.Verify(scope, symbol), errors::ErrMalformedData));

  // A result without return values needs problems that all have messages.
  t.Result = std::make_shared<ProjectTestResult>();
  // One declared result, no return value and no problem to explain it: the full check fails, while
  // the partial check below accepts the same record.
  EXPECT_TRUE(errors::ContainsError(t.Verify(scope, symbol), errors::ErrNoReturnArgumentDataAndNoProblem));
  EXPECT_EQ(t.VerifyPartial(scope, symbol), nullptr);
  // Severity does not excuse the missing value; without a message the problem does not count.
  t.Result->Problems = {problem("", errors::ProblemSeverityCritical)};
  EXPECT_TRUE(errors::ContainsError(t.Verify(scope, symbol), errors::ErrNoReturnArgumentDataAndNoProblem));
  t.Result->Problems = {problem("index out of range", errors::ProblemSeverityCritical)};
  EXPECT_EQ(t.Verify(scope, symbol), nullptr);
  // With the problems gone, the return value added next has to satisfy the check by itself.
  t.Result->Problems.clear();
  t.Result->Data.ReturnArguments.push_back(lit("0"));
  EXPECT_EQ(t.Verify(scope, symbol), nullptr);
  // A result carries no arguments. The partial check refuses this too, as it relaxes only the
  // counting of return values.
  t.Result->Data.Arguments.push_back(lit("0"));
  EXPECT_TRUE(errors::ContainsError(t.Verify(scope, symbol), errors::ErrMalformedData));
  EXPECT_TRUE(errors::ContainsError(t.VerifyPartial(scope, symbol), errors::ErrMalformedData));

  // A function without results: an empty result always passes.
  symbol->Function->Returns = ast::NodeList<ast::Variable>();
  // The fresh result drops the argument added above. Zero declared results match zero return
  // values, so no problem is needed.
  t.Result = std::make_shared<ProjectTestResult>();
  EXPECT_EQ(t.Verify(scope, symbol), nullptr);
}

TEST(ProjectTestResultTest, ProblemPredicates) {
  ProjectTestResult r;
  EXPECT_FALSE(r.HasProblems());
  r.Problems = {problem("x", errors::ProblemSeverityCritical)};
  EXPECT_TRUE(r.HasProblems());
  EXPECT_FALSE(r.HasQuillmarkRelatedProblem());
  for (auto s : {errors::ProblemSeverityUnknown, errors::ProblemSeverityInternal, errors::ProblemSeverityUnsupported}) {
    // The critical problem comes first, so the predicate has to look past the first entry to find
    // the one that counts.
    r.Problems = {problem("x", errors::ProblemSeverityCritical), problem("y", s)};
    EXPECT_TRUE(r.HasQuillmarkRelatedProblem()) << s.value;
  }
  // 3 is the first value above TestAssessmentIncorrect, which is 2 and still valid.
  EXPECT_TRUE(errors::ContainsError(ValidateTestAssessment(3), errors::ErrMalformedData));
  EXPECT_EQ(ValidateTestAssessment(TestAssessmentIncorrect), nullptr);
}

TEST(ProjectTestDataTest, ChecksumIgnoresGlobalOrderAndAbsentLists) {
  ProjectTestData a, b;
  // The two maps are filled in opposite orders, but std::map keeps its keys sorted, so both are
  // walked as x, then y.
  a.Globals.emplace();
  (*a.Globals)["x"] = lit("1");
  (*a.Globals)["y"] = lit("2");
  b.Globals.emplace();
  (*b.Globals)["y"] = lit("2");
  (*b.Globals)["x"] = lit("1");
  b.Arguments = ast::Expressions::Empty();  // present but empty
  auto ca = a.Checksum(), cb = b.Checksum();
  ASSERT_TRUE(ca.ok() && cb.ok());
  EXPECT_EQ(ca.value.size(), 32u);
  EXPECT_EQ(ca.value, cb.value);
  EXPECT_EQ(ProjectTestData::Compare(&a, &b), 0);

  // An empty Globals map feeds nothing, as an absent one.
  ProjectTestData empty, emptyGlobals;
  emptyGlobals.Globals.emplace();
  EXPECT_EQ(empty.Checksum().value, emptyGlobals.Checksum().value);

  // Different values, a receiver, or a value moved to another name differ.
  ProjectTestData c = a;
  (*c.Globals)["y"] = lit("3");
  // Copying a also copied its map, so putting a new literal under y in c left a's entry at 2.
  EXPECT_NE(c.Checksum().value, ca.value);
  ProjectTestData d = a;
  d.Receiver = lit("r");
  EXPECT_NE(d.Checksum().value, ca.value);
  ProjectTestData e;
  e.Arguments = ast::Expressions{lit("1")};
  ProjectTestData f;
  f.ReturnArguments = ast::Expressions{lit("1")};
  // The same literal sits in a different list. The lists are encoded separately, so its place
  // changes the checksum.
  EXPECT_NE(e.Checksum().value, f.Checksum().value);
}

TEST(ProjectTestDataTest, DuplicateTestsFoundByChecksum) {
  std::map<std::string, int> seen;
  // Returns how often this checksum has been seen, the current call included: 1 is new, 2 is the
  // first repeat.
  auto add = [&](const ProjectTestData& d) { return ++seen[d.Checksum().value]; };
  ProjectTestData t1;
  t1.Arguments = ast::Expressions{lit("1"), lit("2")};
  ProjectTestData t2;
  // These literals are new objects, so a match with t1 has to come from their content, not from
  // shared pointers.
  t2.Arguments = ast::Expressions{lit("1"), lit("2")};
  ProjectTestData t3;
  t3.Arguments = ast::Expressions{lit("2"), lit("1")};
  EXPECT_EQ(add(t1), 1);
  EXPECT_EQ(add(t2), 2);
  // Swapping the two values makes a different test, so its count starts at 1.
  EXPECT_EQ(add(t3), 1);
}

TEST(ProjectTestDataTest, CompareOrder) {
  ProjectTestData none, withReceiver;
  withReceiver.Receiver = lit("r");
  EXPECT_EQ(ProjectTestData::Compare(&none, &withReceiver), -1);
  EXPECT_EQ(ProjectTestData::Compare(&withReceiver, &none), 1);
  // A null record sorts even before an empty one.
  EXPECT_EQ(ProjectTestData::Compare(nullptr, &none), -1);

  ProjectTestData oneGlobal, twoGlobals, otherName;
  // The name z sorts after both a and b, so only the smaller number of names can put this record
  // first.
  oneGlobal.Globals = std::map<std::string, ast::ExpressionPtr>{{"z", lit("1")}};
  twoGlobals.Globals = std::map<std::string, ast::ExpressionPtr>{{"a", lit("1")}, {"b", lit("1")}};
  otherName.Globals = std::map<std::string, ast::ExpressionPtr>{{"a", lit("1")}};
  EXPECT_EQ(ProjectTestData::Compare(&oneGlobal, &twoGlobals), -1);  // fewer names first
  EXPECT_EQ(ProjectTestData::Compare(&otherName, &oneGlobal), -1);   // then by name
}

TEST(ProjectTestDataTest, RedundantTypesRoundTrip) {
  auto symbol = symbolWithGlobal();
  ast::Scope scope = ast::NewScope();
  scope.Add("pkg/G", symbol->GlobalUsages[0]);  // the global variable itself
  ProjectTestData d;
  // None of the literals states a type, so the round trip has to end with all of them untyped
  // again.
  d.Arguments = ast::Expressions{lit("1", nullptr), lit("2", nullptr), lit("3", nullptr)};
  d.Globals = std::map<std::string, ast::ExpressionPtr>{{"pkg/G", lit("4", nullptr)}};
  ASSERT_EQ(d.AddRedundantTypes(scope, *symbol), nullptr);
  ASSERT_EQ(d.RemoveRedundantTypes(scope, *symbol), nullptr);
  for (const auto& a : d.Arguments) EXPECT_EQ(std::dynamic_pointer_cast<ast::Literal>(a)->Type, nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<ast::Literal>((*d.Globals)["pkg/G"])->Type, nullptr);

  // The three arguments still fit, which leaves the global's name, never added to the scope, as
  // the cause of the error.
  d.Globals = std::map<std::string, ast::ExpressionPtr>{{"pkg/Unknown", lit("4")}};
  EXPECT_TRUE(errors::ContainsError(d.AddRedundantTypes(scope, *symbol), errors::ErrUnknownGlobal));
  EXPECT_TRUE(errors::ContainsError(d.RemoveRedundantTypes(scope, *symbol), errors::ErrUnknownGlobal));
  // Without globals, the argument count of 1 against 3 is the only thing left to fail.
  d.Globals.reset();
  d.Arguments = ast::Expressions{lit("1")};
  EXPECT_TRUE(errors::ContainsError(d.AddRedundantTypes(scope, *symbol), errors::ErrMalformedData));
}

TEST(ProjectTestDataTest, TextAndJson) {
  ProjectTestData d;
  d.Arguments = ast::Expressions{lit("1")};
  // An absent receiver and absent globals print as nothing, while lists without elements print as
  // a pair of brackets.
  EXPECT_EQ(d.String(), "{\n\tReceiver: ,\n\tArguments: [" + d.Arguments[0]->String() +
                            "],\n\tReturnArguments: [],\n\tGlobals: ,\n}");
  base::JsonWriter w;
  ProjectTestData().WriteJson(w);
  EXPECT_EQ(w.str(), "{}");
  ProjectTestData g;
  g.Globals.emplace();
  base::JsonWriter gw;
  g.WriteJson(gw);
  EXPECT_EQ(gw.str(), "{}");
}

TEST(ProjectTestDataTest, JsonRoundTrip) {
  ProjectTestData d;
  d.Receiver = lit("7");
  d.TypeArguments = ast::Types{prim("string", 64)};
  d.Arguments = ast::Expressions{lit("1"), lit("2")};
  d.Globals = std::map<std::string, ast::ExpressionPtr>{{"pkg/G", lit("3")}};
  base::JsonWriter w;
  d.WriteJson(w);
  const std::string text = w.str();
  // ReturnArguments was never filled, so its key has to be left out instead of written as an empty
  // list.
  EXPECT_EQ(text.find("\"ReturnArguments\""), std::string::npos) << text;

  ProjectTestData back;
  ASSERT_EQ(back.UnmarshalJSON(text), nullptr) << text;
  EXPECT_EQ(ProjectTestData::Compare(&d, &back), 0);
  EXPECT_EQ(d.Checksum().value, back.Checksum().value);

  // The record still holds the values read above, so this shows that null replaces them instead of
  // merging.
  ASSERT_EQ(back.UnmarshalJSON("null"), nullptr);
  EXPECT_EQ(back.Receiver, nullptr);
  EXPECT_TRUE(back.Arguments.empty());
  ASSERT_EQ(back.UnmarshalJSON("{\"Globals\":{}}"), nullptr);
  EXPECT_FALSE(back.Globals.has_value());

  // In turn: an array where the record should be, an array where the globals' object should be, an
  // unknown node kind and a cut-off object.
  for (const char* bad : {"[1]", "{\"Globals\":[]}", "{\"Arguments\":[{\"nodeType\":\"NoSuchKind\"}]}", "{"}) {
    EXPECT_NE(back.UnmarshalJSON(bad), nullptr) << bad;
  }
}

}  // namespace
}  // namespace quillmark::model
