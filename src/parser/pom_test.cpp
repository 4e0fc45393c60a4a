// Tests of the pom.xml reader.
#include "parser/pom.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace quillmark::parser {
namespace {

// The file is opened in binary mode so that its bytes reach the parser unchanged, which matters
// for the Latin-1 input. The path is relative, so the tests need a working directory that contains
// testdata. A file that can't be opened marks the test as failed, but the call still goes on to
// parse.
base::Result<MavenPOMProject> ParseFile(const std::string& name) {
  std::ifstream in("testdata/" + name, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << name;
  return ParseMavenPOM(in);
}

base::Result<MavenPOMProject> ParseText(const std::string& text) {
  std::istringstream in(text);
  return ParseMavenPOM(in);
}

TEST(ParseMavenPOMTest, ReadsAProjectWithNamespaceParentAndUnusedElements) {
  auto project = ParseFile("pom-utf8.xml");
  ASSERT_EQ(project.err, nullptr) << base::ErrorText(project.err);
  // The values follow the declaration order of MavenPOMProject: root name, version, charset, test
  // directory, dependencies. The comparison is memberwise, so the order of the dependencies counts
  // too.
  MavenPOMProject want{"project", "1.2.3", "UTF-8", "src/it/java",
                       {{"junit", "junit", "4.13.2"}, {"org.apache.commons", "commons-lang3", "3.12.0"}}};
  EXPECT_EQ(project.value, want);
}

TEST(ParseMavenPOMTest, ConvertsTheDeclaredCharsetToUTF8) {
  auto project = ParseFile("pom-latin1.xml");
  ASSERT_EQ(project.err, nullptr) << base::ErrorText(project.err);
  EXPECT_EQ(project.value.Version, "2.0-M\u00fcller");
  EXPECT_EQ(project.value.SourceCharset, "ISO-8859-1");
  EXPECT_EQ(project.value.TestSourceDirectory, "");  // no <build> element
  ASSERT_EQ(project.value.Dependencies.size(), 1u);
  EXPECT_EQ(project.value.Dependencies[0], (MavenPOMDependency{"de.gr\u00fc\u00dfe", "stra\u00dfe", "1.0"}));

  // A single-quoted label, another common character set.
  auto cp1252 = ParseText("<?xml version='1.0' encoding='windows-1252'?><project><version>\x80</version></project>");
  // Byte 0x80 is the euro sign in windows-1252 but is not valid UTF-8 on its own, so this text
  // parses to U+20AC if the declared set was really applied.
  ASSERT_EQ(cp1252.err, nullptr) << base::ErrorText(cp1252.err);
  EXPECT_EQ(cp1252.value.Version, "\u20ac");
}

TEST(ParseMavenPOMTest, MissingElementsStayEmpty) {
  auto project = ParseText("<project><version> 1.0 </version><build><plugins/></build></project>");
  ASSERT_EQ(project.err, nullptr) << base::ErrorText(project.err);
  // The spaces around 1.0 must survive, and a build element without a testSourceDirectory must
  // give the same empty text as no build element.
  EXPECT_EQ(project.value, (MavenPOMProject{"project", " 1.0 ", "", "", {}}));
}

TEST(ParseMavenPOMTest, RejectsBadDocuments) {
  struct Case {
    std::string name;
    std::string text;
    std::string error;
  };
  // Both charset cases have a valid project root, so the label alone can make them fail.
  const Case cases[] = {
      {"other root", "<settings><version>1</version></settings>",
       "expected element type <project> but have <settings>"},
      {"unclosed element", "<project>\n<version>1</project>", "XML syntax error on line 2: Start-end tags mismatch"},
      {"empty document", "", "XML syntax error on line 1: No document element found"},
      {"unknown charset", "<?xml version=\"1.0\" encoding=\"no-such-set\"?><project/>",
       "unsupported charset: \"no-such-set\""},
      {"charset label with a path", "<?xml version=\"1.0\" encoding=\"/tmp/x/ibm-37\"?><project/>",
       "unsupported charset: \"/tmp/x/ibm-37\""},
  };
  for (const auto& c : cases) {
    auto project = ParseText(c.text);
    EXPECT_EQ(base::ErrorText(project.err), c.error) << c.name;
  }
}

}  // namespace
}  // namespace quillmark::parser
