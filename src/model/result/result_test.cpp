// Tests of the result output: golden "go" and "json" texts, sorting, errors.
#include "model/result/result.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "encoding/encoding.h"
#include "model/errors/problem.h"

namespace quillmark::model::result {
namespace {

// A file that cannot be opened gives an empty string, so a missing golden file shows up as a
// failed comparison. The path is relative, so the tests must run in the directory that holds
// testdata.
std::string golden(const std::string& name) {
  std::ifstream in("testdata/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A small run whose lists arrive out of order: two files, a test, two
// problems (one with a location, one without origin).
model::Result smallRun() {
  model::Result r;
  r.Project = std::make_shared<Project>();
  r.Project->Name = "demo";
  auto fileB = std::make_shared<ProjectFile>();
  fileB->Path = "pkg/b.go";
  fileB->Language = "golang";
  fileB->Package = "pkg";
  auto fileA = std::make_shared<ProjectFile>();
  fileA->Path = "a.go";
  fileA->Language = "golang";
  fileA->Package = "main";
  // The list is set with b before a, so the order "a.go", "pkg/b.go" in the output can come only
  // from sorting.
  r.Files = {{fileB, fileA}};
  auto test = std::make_shared<ProjectTest>();
  test->ID = 1;
  test->Result = std::make_shared<ProjectTestResult>();
  // The angle brackets make the golden JSON text cover the escaping of HTML characters.
  test->Result->Output = "ok <done>";
  r.AddTests({test});
  auto located = std::make_shared<AnalyzeProblem>();
  located->Text = "x";
  located->Severity = errors::ProblemSeverityWarning;
  located->File = "a.go";
  located->Location = ast::location::Location{3, 7};
  located->Origin.File = fileA;
  // The problem with an origin goes in first; sorting has to move "boom", which has none, ahead of
  // it.
  r.AddProblem(located);
  r.AddProblem(base::NewError("boom"));
  return r;
}

TEST(PrintResultsTest, GoAndJsonGoldenTexts) {
  for (const auto& [encoding, file] : {std::pair{EncodingGo, "result-go.txt"}, {EncodingJSON, "result.json"}}) {
    // A fresh run for each encoding, because PrintResults sorts its argument in place.
    model::Result r = smallRun();
    std::ostringstream out;
    ASSERT_EQ(PrintResults(out, encoding, r), nullptr);
    // The temporary stream is closed at the end of this statement, so golden reads the complete
    // new file. With the variable set, the comparison below checks against the text just written.
    if (std::getenv("QUILLMARK_WRITE_GOLDEN") != nullptr) std::ofstream("testdata/" + std::string(file)) << out.str();
    EXPECT_EQ(out.str(), golden(file)) << encoding;
  }
}

TEST(PrintResultsTest, JsonIsWhatTheRegisteredEncodingWrites) {
  model::Result r = smallRun();
  std::ostringstream out;
  ASSERT_EQ(PrintResults(out, EncodingJSON, r), nullptr);
  encoding::Value value;
  ASSERT_EQ(encoding::JSONUnmarshal(out.str(), value), nullptr);
  std::ostringstream viaEncoding;
  // Encoding the decoded value again must give the same bytes, line feed included.
  ASSERT_EQ(encoding::NewEncodingByType(encoding::TypeJSON).value->Encode(viaEncoding, value), nullptr);
  EXPECT_EQ(out.str(), viaEncoding.str());
}

TEST(PrintResultsTest, EveryEncodingSortsAndOnlyGoAndJsonWrite) {
  for (const std::string encoding : {"none", "", "yaml"}) {
    model::Result r = smallRun();
    std::ostringstream out;
    ASSERT_EQ(PrintResults(out, encoding, r), nullptr);
    EXPECT_EQ(out.str(), "") << encoding;
    EXPECT_EQ((*r.Files)[0]->Path, "a.go");
    EXPECT_EQ((*r.Files)[1]->Path, "pkg/b.go");
    ASSERT_EQ(r.Problems->size(), 2u);
    EXPECT_EQ((*r.Problems)[0]->Text, "boom");  // absent origin first
  }
  EXPECT_EQ(Encodings(), (std::vector<Encoding>{"go", "json", "none"}));
}

TEST(PrintResultsTest, AFailingStreamIsAnError) {
  model::Result r = smallRun();
  std::ostringstream out;
  // The bad bit stays set, so one stream serves both calls.
  out.setstate(std::ios::badbit);
  EXPECT_NE(PrintResults(out, EncodingJSON, r), nullptr);
  EXPECT_NE(PrintResults(out, EncodingGo, r), nullptr);
}

}  // namespace
}  // namespace quillmark::model::result
