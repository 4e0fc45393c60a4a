/*
 * Checks how a run's result collects problems, tests and files with their symbols, and how it is
 * written as JSON. The records are shared pointers, so the tests keep their own pointers and look
 * through them to see the state of the record itself after an add call. Adding a record again must
 * list it again, not merge it. The JSON test compares an empty result with fixed text and a small
 * run with a golden file found relative to the working directory.
 */
#include "model/result.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model {
namespace {

TEST(ResultTest, AddProblems) {
  Result r;
  auto p = NewAnalyzeProblem(errors::ErrMalformedData, errors::ProblemSeverityCritical, std::nullopt);
  r.AddProblem(p);
  r.AddProblem(p);
  // Plain errors become new records: the first message gives the severity Unsupported, "boom"
  // gives Internal.
  r.AddProblems({base::NewError("type unsupported here"), base::NewError("boom")});
  // This record is given a text but no error; adding it must not clear or replace the text.
  auto onlyMessage = std::make_shared<AnalyzeProblem>();
  onlyMessage->Text = "kept";
  onlyMessage->Severity = errors::ProblemSeverityInfo;
  r.AddProblem(onlyMessage);

  ASSERT_EQ(r.Problems->size(), 5u);
  EXPECT_EQ((*r.Problems)[0], p);  // the very record, listed twice
  EXPECT_EQ((*r.Problems)[1], p);
  // Even after two adds the record holds the message only, not the error object.
  EXPECT_EQ(p->Err, nullptr);
  EXPECT_EQ(p->Text, "malformed data");
  EXPECT_EQ((*r.Problems)[2]->Severity, errors::ProblemSeverityUnsupported);
  EXPECT_EQ((*r.Problems)[2]->Origin.File, nullptr);
  EXPECT_EQ((*r.Problems)[3]->Severity, errors::ProblemSeverityInternal);
  EXPECT_EQ((*r.Problems)[3]->Text, "boom");
  EXPECT_EQ((*r.Problems)[4], onlyMessage);
  EXPECT_EQ(onlyMessage->Text, "kept");
}

TEST(ResultTest, AddTestsConvertsInPlaceAndKeepsDuplicates) {
  Result r;
  auto test = std::make_shared<ProjectTest>();
  test->Result = std::make_shared<ProjectTestResult>();
  auto problem = NewAnalyzeProblem(errors::ErrMalformedData, errors::ProblemSeverityCritical, std::nullopt);
  test->Result->Problems.push_back(problem);
  std::vector<std::shared_ptr<ProjectTest>> held{test};
  r.AddTests(held);
  // Read through the caller's own list: the records are shared, so the message text must be
  // visible here too.
  EXPECT_EQ(held[0]->Result->Problems[0]->Text, "malformed data");
  EXPECT_EQ(problem->Err, nullptr);

  AnalyzeFileWithSymbols delivered;
  delivered.File = std::make_shared<AnalyzeFile>();
  delivered.File->File = std::make_shared<ProjectFile>();
  auto sym = std::make_shared<AnalyzeSymbol>();
  sym->Symbol = std::make_shared<Symbol>();
  delivered.Symbols = {sym};
  r.AddAnalyzeFileWithSymbols(delivered);
  r.AddAnalyzeFileWithSymbols(delivered);
  EXPECT_EQ(r.Files->size(), 2u);
  EXPECT_EQ(r.Symbols->size(), 2u);
}

TEST(ResultTest, JsonForm) {
  base::JsonWriter empty;
  Result().WriteJson(empty);
  EXPECT_EQ(empty.str(),
            "{\"Project\":null,\"ProjectSummary\":null,\"Files\":null,\"Symbols\":null,\"PartialTests\":null,"
            "\"Tests\":null,\"TestResults\":null,\"Problems\":null}");

  // A small run: one file, one symbol, one test with a result, one problem.
  Result r;
  r.Project = std::make_shared<Project>();
  r.Project->Name = "demo";
  r.Project->Configuration = std::make_shared<ProjectConfiguration>();
  r.Project->Configuration->URL = "/ws";
  r.Project->Configuration->Credential = std::make_shared<Credential>();
  r.Project->Configuration->Credential->Kind = "basic";
  r.Project->Configuration->Credential->Values =
      std::map<std::string, std::string>{{"password", "s3cret"}, {"user", "bob"}};
  auto file = std::make_shared<ProjectFile>();
  file->Path = "a.go";
  file->Language = "golang";
  file->Package = "demo";
  file->Data = "package demo\n";
  AnalyzeFileWithSymbols delivered;
  delivered.File = std::make_shared<AnalyzeFile>();
  delivered.File->File = file;
  r.AddAnalyzeFileWithSymbols(delivered);
  auto test = std::make_shared<ProjectTest>();
  test->Result = std::make_shared<ProjectTestResult>();
  // The result points back to its test, so the written form must not follow both references
  // without end.
  test->Result->Test = test;
  test->Result->Output = "ok";
  r.AddTests({test});
  r.AddTestResults({test->Result});
  r.AddProblem(base::NewError("boom"));

  base::JsonWriter w("\t");
  r.WriteJson(w);
  std::ifstream in("testdata/result.json");
  std::stringstream want;
  want << in.rdbuf();
  // The golden file ends with a line feed that the writer does not add.
  EXPECT_EQ(w.str() + "\n", want.str());
}

}  // namespace
}  // namespace quillmark::model
