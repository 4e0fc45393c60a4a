/*
 * Pins how analysis errors turn into problem records, and how the record that chains project,
 * file, symbol and test behaves. The problem cases pass errors through AddFileOriginToError with a
 * small hand-built file record, then check severity, comparison and exact JSON. The remaining
 * cases build syntax trees by hand and run Prepare before PrepareExit on one scope. They compare
 * the scope level around that pair, because type arguments bound by the first call have to be gone
 * after the second.
 */
#include "model/analyze.h"

#include <gtest/gtest.h>

#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/projecttest.h"
#include "model/symbol.h"

namespace quillmark::model {
namespace {

// Every pointer is freshly allocated, so a test may clear the configuration or add filters without
// affecting another test's record.
std::shared_ptr<AnalyzeFile> fileRecord(const std::string& path) {
  auto f = std::make_shared<AnalyzeFile>();
  f->Project = std::make_shared<Project>();
  f->Project->Name = "p";
  f->Project->Configuration = std::make_shared<ProjectConfiguration>();
  f->Fetch = std::make_shared<ProjectFetch>();
  f->Fetch->URL = "/ws";
  f->File = std::make_shared<ProjectFile>();
  f->File->Path = path;
  return f;
}

// Severity follows from the vocabulary error found in the given error, whether it is wrapped or
// bare. An error that contains none, such as "boom", falls back to internal.
TEST(AddFileOriginToErrorTest, Severities) {
  auto file = fileRecord("a.go");
  struct Case {
    base::ErrorPtr err;
    errors::ProblemSeverity severity;
  };
  const Case cases[] = {
      {base::WrapError("x: unknown identifier", errors::ErrUnknownIdentifier), errors::ProblemSeverityError},
      {errors::NewInternalError(errors::ErrUnknownType), errors::ProblemSeverityError},
      {errors::ErrUnsupportedNode, errors::ProblemSeverityUnsupported},
      {base::NewError("boom"), errors::ProblemSeverityInternal},
  };
  for (const auto& c : cases) {
    auto p = AddFileOriginToError(*file, c.err);
    EXPECT_EQ(p->Severity, c.severity) << base::ErrorText(c.err);
    // The record keeps the very error it was given and leaves Text empty; the text is filled only
    // by a later ConvertErrorToMessage.
    EXPECT_EQ(p->Err, c.err);
    EXPECT_EQ(p->Origin.File, file->File);
    EXPECT_EQ(p->Origin.Symbol, nullptr);
    EXPECT_TRUE(p->Text.empty());
  }

  // A problem with a symbol in its origin comes back as the same record,
  // the symbol removed.
  auto existing = NewAnalyzeProblem(base::NewError("e"), errors::ProblemSeverityWarning, std::nullopt);
  existing->Origin.Symbol = std::make_shared<Symbol>();
  auto same = AddFileOriginToError(*file, existing);
  EXPECT_EQ(same, existing);
  EXPECT_EQ(same->Origin.Symbol, nullptr);
  // The same record also gains the project of the file, so callers holding the old pointer see the
  // new origin.
  EXPECT_EQ(same->Origin.Project, file->Project);

  // A plain problem is copied with its severity.
  auto plain = std::make_shared<errors::Problem>(nullptr, "msg", errors::ProblemSeverityNotice);
  auto copied = AddFileOriginToError(*file, plain);
  EXPECT_EQ(copied->Text, "msg");
  EXPECT_EQ(copied->Severity, errors::ProblemSeverityNotice);
}

// ConvertErrorToMessage moves the error's text into Text and clears Err. Without an error it has
// to leave an existing message alone.
TEST(AnalyzeProblemTest, MessagesAndComparison) {
  AnalyzeProblem onlyMessage;
  onlyMessage.Text = "m";
  onlyMessage.ConvertErrorToMessage();
  EXPECT_EQ(onlyMessage.Text, "m");

  auto withError = NewAnalyzeProblem(base::WrapError("malformed data", errors::ErrMalformedData), errors::ProblemSeverityCritical,
                                     ast::location::Location{3, 4});
  withError->ConvertErrorToMessage();
  EXPECT_EQ(withError->Err, nullptr);
  EXPECT_EQ(withError->Text, "malformed data");
  EXPECT_EQ(withError->Message(), "(critical) malformed data at 3:4");

  // Test and TestResult of the origin take no part.
  AnalyzeProblem a = *withError, b = *withError;
  a.Origin.Test = std::make_shared<ProjectTest>();
  EXPECT_EQ(AnalyzeProblem::Compare(&a, &b), 0);
  // Now only b has a file. A missing part sorts before a present one, hence -1, and the null
  // problem at the end follows the same order.
  b.Origin.File = std::make_shared<ProjectFile>();
  EXPECT_EQ(AnalyzeProblem::Compare(&a, &b), -1);
  EXPECT_EQ(a.CompareIgnoreOrigin(b), 0);
  b.Text = "a different text";
  EXPECT_NE(a.CompareIgnoreOrigin(b), 0);
  EXPECT_EQ(a.CompareIgnoreOriginAndMessage(b), 0);
  // Ignoring the message must not be achieved by leaving b's text cleared.
  EXPECT_EQ(b.Text, "a different text");
  EXPECT_EQ(AnalyzeProblem::Compare(nullptr, &a), -1);
}

// The first expectation compares the whole output, so member order and the members written as null
// are part of the contract. Err, Category, File and Location are unset there and do not appear at
// all.
TEST(AnalyzeProblemTest, JsonMembers) {
  auto file = fileRecord("a.go");
  file->Project->Configuration = nullptr;
  auto p = AddFileOriginToError(*file, base::NewError("x"));
  // Converting first empties Err, so the error's text shows up under Message. The second record
  // below keeps its Err, which is written as an empty object without its content.
  p->ConvertErrorToMessage();
  base::JsonWriter w;
  p->WriteJson(w);
  EXPECT_EQ(w.str(),
            "{\"ID\":0,\"ProjectID\":0,\"Origin\":{\"Fetch\":{\"ProjectID\":0,\"ID\":0,\"Project\":null,\"URL\":\"/ws\","
            "\"Fetched\":false},\"Project\":{\"ID\":0,\"Name\":\"p\",\"Configuration\":null,\"User\":null},"
            "\"File\":{\"ProjectID\":0,\"ID\":0,\"Project\":null,\"Path\":\"a.go\",\"Language\":\"\",\"Package\":\"\","
            "\"Data\":null,\"Coverage\":null},\"Symbol\":null,\"Test\":null,\"TestResult\":null},"
            "\"Message\":\"x\",\"Severity\":1}");
  AnalyzeProblem full;
  full.Err = base::NewError("e");
  full.Text = "<m>";
  full.Category = errors::ProblemCategorySourceCode;
  full.File = "f.go";
  full.Location = ast::location::Location{1, 2};
  base::JsonWriter fw;
  full.WriteJson(fw);
  EXPECT_NE(fw.str().find("\"Err\":{},\"Message\":\"\\u003cm\\u003e\",\"Category\":\"source code\",\"File\":\"f.go\","
                          "\"Location\":{\"Line\":1,\"Column\":2}}"),
            std::string::npos)
      << fw.str();
}

// A filter pairs a path pattern with a function name pattern. "^Add$" accepts pkg/Add, so the
// package prefix is not part of what is matched, and pkg/AddAll fails on the anchor.
TEST(ChainRecordTest, OriginsAndFilters) {
  auto file = fileRecord("pkg/a.go");
  file->Project->Configuration->Filters = {{"pkg/*.go", "^Add$", {}}};
  AnalyzeTestResult r;
  // Assigns just the file part of r, which therefore shares the project and its filters with file.
  static_cast<AnalyzeFile&>(r) = *file;
  r.Symbol = std::make_shared<Symbol>();
  r.Symbol->Function = std::make_shared<ast::Function>();
  r.Symbol->Function->Name = "pkg/Add";
  r.Test = std::make_shared<ProjectTest>();
  r.TestResult = std::make_shared<ProjectTestResult>();
  Origin o = r.Origin();
  EXPECT_EQ(o.Test, r.Test);
  EXPECT_EQ(o.TestResult, nullptr);  // the origin of the test it extends
  auto back = o.AnalyzeTestResult();
  EXPECT_EQ(back->Symbol, r.Symbol);
  // Compared as AnalyzeTest records, because the origin did not carry the test result over.
  EXPECT_EQ(AnalyzeTest::Compare(back.get(), &r), 0);

  // The file record has no symbol, so its path alone has to satisfy the filter.
  EXPECT_TRUE(file->InConfigurationFilter().value);
  EXPECT_TRUE(r.InConfigurationFilter().value);
  r.Symbol->Function->Name = "pkg/AddAll";
  EXPECT_FALSE(r.InConfigurationFilter().value);
}

// Walks through the argument counts for a function with one type parameter: none pushes no level,
// one pushes a single level, two are refused. A record without symbol and test fails in both calls
// with malformed data.
TEST(ChainRecordTest, PrepareWithoutTypeArgumentsPushesNothing) {
  AnalyzeTest t;
  ast::Scope scope = ast::NewScope();
  EXPECT_TRUE(errors::ContainsError(t.Prepare(scope), errors::ErrMalformedData));
  EXPECT_TRUE(errors::ContainsError(t.PrepareExit(scope), errors::ErrMalformedData));

  t.Symbol = std::make_shared<Symbol>();
  auto f = std::make_shared<ast::Function>();
  f->Name = "pkg/Id";
  auto param = std::make_shared<ast::TypeGenericParameter>();
  param->Name = "T";
  f->TypeParameters.push_back(param);
  t.Symbol->Function = f;
  t.Test = std::make_shared<ProjectTest>();
  scope.Push();
  int levels = scope.CurrentScopeLevel();
  ASSERT_EQ(t.Prepare(scope), nullptr);
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);
  ASSERT_EQ(t.PrepareExit(scope), nullptr);
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);

  // With type arguments a level is bound and removed again.
  auto prim = std::make_shared<ast::TypePrimitive>();
  prim->Kind = ast::TypePrimitiveKind::Int;
  prim->Size = 32;
  t.Test->Data.TypeArguments.push_back(prim);
  ast::Scope fresh = ast::NewScope();
  // One push puts this scope at the level the first one had, so levels remains valid as the
  // baseline.
  fresh.Push();
  ASSERT_EQ(t.Prepare(fresh), nullptr);
  EXPECT_EQ(fresh.CurrentScopeLevel(), levels + 1);
  EXPECT_EQ(fresh.Get("T"), prim);
  ASSERT_EQ(t.PrepareExit(fresh), nullptr);
  EXPECT_EQ(fresh.CurrentScopeLevel(), levels);

  t.Test->Data.TypeArguments.push_back(prim);
  ast::Scope third = ast::NewScope();
  EXPECT_TRUE(errors::ContainsError(t.Prepare(third), errors::ErrCallHasIncorrectAmountOfTypeParameters));
}

TEST(ChainRecordTest, PrepareExitResolvesValuesWhileTheTypeArgumentsAreBound) {
  // class Box<T> { T value; int size() }: the receiver's field names T, so
  // its value's types are only known while T is bound.
  auto ref = [](const std::string& name) {
    auto r = std::make_shared<ast::TypeReference>();
    r->Name = name;
    return r;
  };
  auto pointer = [](ast::TypePtr to) {
    auto p = std::make_shared<ast::TypePointer>();
    p->Type = std::move(to);
    return p;
  };
  auto object = std::make_shared<ast::TypeStruct>();
  object->Name = "java/lang/Object";
  auto param = std::make_shared<ast::TypeGenericParameter>();
  param->Name = "T";
  param->Extends = pointer(ref("java/lang/Object"));
  auto box = std::make_shared<ast::TypeStruct>();
  box->Name = "p/Box";
  box->TypeParameters.push_back(param);
  auto field = std::make_shared<ast::Variable>();
  field->Name = "value";
  field->Type = ref("T");
  box->Declarations.push_back(field);

  AnalyzeTest t;
  t.Symbol = std::make_shared<Symbol>();
  t.Symbol->AddDeclaration("java/lang/Object", object);
  t.Symbol->AddDeclaration("p/Box", box);
  auto f = std::make_shared<ast::Function>();
  f->Name = "p/Box//size";
  // The method lists the class's own parameter, so binding the method's type arguments also gives
  // T a meaning inside the receiver's fields.
  f->TypeParameters.push_back(param);
  f->Receiver = std::make_shared<ast::Variable>();
  f->Receiver->Name = "this";
  f->Receiver->Type = pointer(ref("p/Box"));
  t.Symbol->Function = f;

  auto reference = [](ast::ExpressionPtr x) {
    auto u = std::make_shared<ast::ExpressionUnary>();
    u->Operator = ast::ExpressionUnaryOperatorKind::Reference;
    u->X = std::move(x);
    return u;
  };
  // Together with the receiver below this forms a reference to a composite literal whose field
  // value is a reference to an empty one. Neither literal states a type.
  auto value = std::make_shared<ast::ExpressionFieldValue>();
  value->Field = "value";
  value->Value = reference(std::make_shared<ast::LiteralComposite>());
  auto receiver = std::make_shared<ast::LiteralComposite>();
  receiver->Values.push_back(value);
  t.Test = std::make_shared<ProjectTest>();
  t.Test->Data.Receiver = reference(receiver);
  t.Test->Data.TypeArguments.push_back(param->Extends);

  ast::Scope scope = ast::NewScope();
  scope.Push();
  const int levels = scope.CurrentScopeLevel();
  // Reads the type written on the receiver's composite literal; null means that it is left out.
  auto receiverType = [&] {
    auto u = std::dynamic_pointer_cast<ast::ExpressionUnary>(t.Test->Data.Receiver);
    auto c = u != nullptr ? std::dynamic_pointer_cast<ast::LiteralComposite>(u->X) : nullptr;
    return c != nullptr ? c->Type : nullptr;
  };
  // Prepare writes the omitted type into the literal and PrepareExit strips it again. Stripping
  // has to look up the type of the field value, so it must happen before T is unbound.
  ASSERT_EQ(t.Prepare(scope), nullptr);
  EXPECT_NE(receiverType(), nullptr);
  EXPECT_EQ(t.PrepareExit(scope), nullptr);
  EXPECT_EQ(receiverType(), nullptr);
  EXPECT_EQ(scope.CurrentScopeLevel(), levels);
  EXPECT_EQ(scope.Get("T"), nullptr);
}

}  // namespace
}  // namespace quillmark::model
