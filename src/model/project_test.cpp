/*
 * Checks the project configuration, its credential and the ordering of project records, without a
 * network or a repository. Configurations are built in memory, validated, and written as JSON that
 * is compared with golden files and read back. The validation tests depend on the order of the
 * returned problems, because several look at the first one alone. The comparison tests fix which
 * fields take part in an ordering and which are ignored.
 */
#include "model/project.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "model/analyze.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model {
namespace {

// The path is relative, so the tests must run from the directory that holds "testdata". A missing
// golden file reads as an empty string and fails the comparison.
std::string golden(const std::string& name) {
  std::ifstream in("testdata/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tab indentation and the final newline match the layout of the golden files; the writer
// itself adds no final newline.
std::string indented(const ProjectConfiguration& c) {
  base::JsonWriter w("\t");
  c.WriteJson(w);
  return w.str() + "\n";
}

// An empty offset leaves the base path as it is, and a non-empty one always ends in a slash in the
// result. That holds even for "src", a form which Validate refuses.
TEST(ProjectTest, OffsetPath) {
  Project p;
  p.Configuration = std::make_shared<ProjectConfiguration>();
  EXPECT_EQ(p.OffsetPath("/work/"), "/work/");
  p.Configuration->PathOffset = "src/";
  EXPECT_EQ(p.OffsetPath("/work/"), "/work/src/");
  p.Configuration->PathOffset = "src";
  EXPECT_EQ(p.OffsetPath("/work/"), "/work/src/");
}

TEST(ProjectConfigurationTest, ValidateRules) {
  auto errs = [](const ProjectConfiguration& c) { return c.Validate(); };
  ProjectConfiguration c;
  EXPECT_TRUE(errs(c).empty());
  EXPECT_EQ(c.Code.SourceCharset(), "UTF-8");

  // One rule is broken at a time: a leading slash, a missing final slash, and a ".." segment
  // between otherwise good ones. Each must give exactly one problem.
  for (const char* bad : {"/src/", "src", "a/../b/"}) {
    c.PathOffset = bad;
    auto e = errs(c);
    ASSERT_EQ(e.size(), 1u) << bad;
    EXPECT_EQ(e[0], errors::ErrNotAPathOffset);
  }
  c.PathOffset = "src/main/";
  EXPECT_TRUE(errs(c).empty());

  // All three entries are bad, by an underscore, a hyphen and a space, two of them in the value
  // and one in the key.
  c.Predefines = {{"A_B", "1"}, {"c", "x-y"}, {"d", "a b"}};
  auto e = errs(c);
  ASSERT_EQ(e.size(), 1u);  // once, however many entries are bad
  EXPECT_EQ(e[0], errors::ErrProjectConfigurationPredefinesInvalidCharacters);
  // An empty key or value has no forbidden character in it and therefore passes.
  c.Predefines = {{"Abc1", "Def2"}, {"", ""}};
  EXPECT_TRUE(errs(c).empty());

  // An empty URL is valid whatever the credential holds.
  c.Credential = std::make_shared<Credential>();
  c.Credential->Kind = "bogus";
  EXPECT_TRUE(errs(c).empty());
  // Once a URL is set, a credential object is required, even if its kind is just "none".
  c.Credential = nullptr;
  c.URL = "https://example.com/repo.git";
  e = errs(c);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_TRUE(errors::ContainsError(e[0], errors::ErrArgumentIsNil));

  // This text parses as a relative path, so the failure is the missing host and not a parse error.
  // The first problem is the bare error value and the second wraps it, hence the two ways of
  // comparing.
  c.URL = "just-a-path";
  c.Credential = std::make_shared<Credential>();
  c.Credential->Kind = "none";
  e = errs(c);
  ASSERT_EQ(e.size(), 2u);  // no host, then the scheme of the credential rule
  EXPECT_EQ(e[0], errors::ErrInvalidGitURL);
  EXPECT_TRUE(errors::ContainsError(e[1], errors::ErrInvalidGitURL));

  c.URL = "http://host:port/x";
  e = errs(c);
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(base::ErrorText(e[0]), "parse \"http://host:port/x\": invalid port \":port\" after host");
}

// The texts are those of Go 1.19's url.Parse for the same URLs.
TEST(ProjectConfigurationTest, URLErrorsAreGos) {
  struct Case {
    std::string url;
    std::string want;  // the first problem's text; "" for none
  };
  // The parts of a URL follow different rules. "%zz" fails in a path, in user information and in a
  // fragment, but passes in a query, which is not decoded at this point. In an IPv6 zone, after
  // "%25", "%20" is accepted and "%2F" is not. The last two entries parse without error and are
  // then refused for having no host.
  const Case cases[] = {
      {"http://a b", R"(parse "http://a b": invalid character " " in host name)"},
      {"http://a{b}/", R"(parse "http://a{b}/": invalid character "{" in host name)"},
      {"http://a\\b/", R"(parse "http://a\\b/": invalid character "\\" in host name)"},
      {"http://u@h b/", R"(parse "http://u@h b/": invalid character " " in host name)"},
      {"//a b/c", R"(parse "//a b/c": invalid character " " in host name)"},
      {"http://x/%zz", R"(parse "http://x/%zz": invalid URL escape "%zz")"},
      {"http://x/%z", R"(parse "http://x/%z": invalid URL escape "%z")"},
      {"http://h/é%", R"(parse "http://h/é%": invalid URL escape "%")"},
      {"http://a%20b/", R"(parse "http://a%20b/": invalid URL escape "%20")"},  // hosts escape only non-ASCII
      {"http://a%2", R"(parse "http://a%2": invalid URL escape "%2")"},
      {"http://u:p%zz@h/", R"(parse "http://u:p%zz@h/": invalid URL escape "%zz")"},
      {"http://[::1%25e%2Fn]/", R"(parse "http://[::1%25e%2Fn]/": invalid URL escape "%2F")"},
      {"http://[::1%41]/", R"(parse "http://[::1%41]/": invalid URL escape "%41")"},
      {"http://h/x#%zz", R"(parse "http://h/x#%zz": invalid URL escape "%zz")"},
      {"http://u b@h/", R"(parse "http://u b@h/": net/url: invalid userinfo)"},
      {"http://[::1]x/", R"(parse "http://[::1]x/": invalid port "x" after host)"},
      {"http://[::1/", R"(parse "http://[::1/": missing ']' in host)"},
      // The URL is quoted without its fragment unless the fragment failed.
      {"http://host:port/x#frag", R"(parse "http://host:port/x": invalid port ":port" after host)"},
      {"http://h/x\x01", R"(parse "http://h/x\x01": net/url: invalid control character in URL)"},
      {"://x", R"(parse "://x": missing protocol scheme)"},
      {"git@github.com:org/repo.git",
       R"(parse "git@github.com:org/repo.git": first path segment in URL cannot contain colon)"},
      // Go accepts these.
      {"http://a%c3%a9/", ""},
      {"http://a%25b/", ""},
      {"http://[::1%25en0]:80/", ""},
      {"http://[::1%25e%20n]/", ""},
      {"http://h/x#\x01", ""},
      {"http://h/x#a b", ""},
      {"http://h/x?%zz", ""},
      {"http://:80/x", ""},  // the host is ":80"
      {"ssh://git@github.com/org/repo.git", ""},
      {"///a b", "invalid Git URL"},
      {"*#x", "invalid Git URL"},
  };
  for (const auto& c : cases) {
    ProjectConfiguration conf;
    conf.URL = c.url;
    // A credential of kind "none" keeps the missing-credential problem out of the list, so a good
    // URL gives no problem at all.
    conf.Credential = std::make_shared<Credential>();
    conf.Credential->Kind = "none";
    auto e = conf.Validate();
    // Just the first problem is compared, since a bad URL can also fail the credential's own
    // scheme check afterwards.
    EXPECT_EQ(e.empty() ? "" : base::ErrorText(e[0]), c.want) << c.url;
  }
}

TEST(CredentialTest, Kinds) {
  struct Case {
    std::string url;
    std::string kind;
    // An absent map and an empty one differ: kind "none" accepts the absent map but reports the
    // empty one as malformed.
    std::optional<std::map<std::string, std::string>> values;
    base::ErrorPtr want;
  };
  // For "basic" the number of entries is judged before their content. A lone user is malformed
  // data, whereas two entries with a wrong name or an empty password give a missing value. The
  // scheme must also suit the kind: "sshkey" passes with ssh and fails with https.
  const Case cases[] = {
      {"https://h/r", "basic", std::map<std::string, std::string>{{"user", "u"}, {"password", "p"}}, nullptr},
      {"https://h/r", "basic", std::map<std::string, std::string>{{"user", "u"}}, errors::ErrMalformedData},
      {"https://h/r", "basic", std::map<std::string, std::string>{{"user", "u"}, {"password", ""}},
       errors::ErrMissingValue},
      {"https://h/r", "basic", std::map<std::string, std::string>{{"x", "u"}, {"password", "p"}},
       errors::ErrMissingValue},
      {"ftp://h/r", "basic", std::map<std::string, std::string>{{"user", "u"}, {"password", "p"}},
       errors::ErrInvalidGitURL},
      {"https://h/r", "sshkey", std::map<std::string, std::string>{{"sshkey", "k"}}, errors::ErrInvalidGitURL},
      {"ssh://h/r", "sshkey", std::map<std::string, std::string>{{"sshkey", "k"}}, nullptr},
      {"ssh://h/r", "sshkey", std::map<std::string, std::string>{{"sshkey", ""}}, errors::ErrMissingValue},
      {"git://h/r", "none", std::nullopt, nullptr},
      {"git://h/r", "none", std::map<std::string, std::string>{}, errors::ErrMalformedData},
      {"git://h/r", "token", std::nullopt, errors::ErrUnknownKind},
  };
  for (const auto& c : cases) {
    ProjectConfiguration conf;
    conf.URL = c.url;
    Credential cred;
    cred.Kind = c.kind;
    cred.Values = c.values;
    // The credential is validated directly and conf supplies just the URL, so no problem from the
    // configuration's own rules can mix in.
    auto errs = cred.Validate(&conf);
    if (c.want == nullptr) {
      EXPECT_TRUE(errs.empty()) << c.kind << " " << c.url << " " << base::ErrorText(errs.empty() ? nullptr : errs[0]);
    } else {
      // Exactly one problem is expected, so a bad value must not set off further reports.
      ASSERT_EQ(errs.size(), 1u) << c.kind << " " << c.url;
      EXPECT_TRUE(errors::ContainsError(errs[0], c.want)) << base::ErrorText(errs[0]);
    }
  }
  Credential cred;
  // Without a configuration there is no URL to check against, and the call must return an error
  // instead of reading through the null pointer.
  auto errs = cred.Validate(nullptr);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_TRUE(errors::ContainsError(errs[0], errors::ErrArgumentIsNil));
}

TEST(CredentialTest, SecretsNeverLeaveInOutputOrErrors) {
  ProjectConfiguration conf;
  conf.URL = "https://example.com/r";
  conf.Credential = std::make_shared<Credential>();
  conf.Credential->Kind = "basic";
  conf.Credential->Values = std::map<std::string, std::string>{{"user", "alice"}, {"password", "hunter2"}};
  base::JsonWriter w;
  conf.WriteJson(w);
  // The JSON and the printed form are taken while both secrets are still in place.
  std::string printed = base::PrettyFormat(conf.ToPretty());
  // Emptying the password forces a validation error whose data includes the credential. The user
  // name stays, so "alice" is the secret that this third text could still reveal.
  conf.Credential->Values->at("password") = "";
  auto errs = conf.Validate();
  ASSERT_EQ(errs.size(), 1u);
  std::string errorText = base::PrettyFormat(base::As<errors::InternalError>(errs[0])->Data());
  for (const std::string& out : {w.str(), printed, errorText}) {
    EXPECT_EQ(out.find("hunter2"), std::string::npos) << out;
    EXPECT_EQ(out.find("alice"), std::string::npos) << out;
    EXPECT_NE(out.find("REDACTED"), std::string::npos) << out;
  }
}

TEST(ProjectConfigurationTest, JsonOmissionRules) {
  // A default configuration shows which members are written even when nothing is set.
  EXPECT_EQ(indented(ProjectConfiguration{}), golden("configuration-empty.json"));

  ProjectConfiguration c;
  c.URL = "/home/user/project";
  c.PathOffset = "src/";
  // The entries are given out of order, but the map sorts its keys, so "A" is written before "B"
  // and the output stays stable.
  c.Predefines = {{"B", "2"}, {"A", "1"}};
  c.Code.FetchDependencies = true;
  c.Code.SourceCharsetArgument = "ISO-8859-1";
  c.TestGeneration.TestFileLocation = TestFileLocationTestsPath;
  c.TestGeneration.TestsPath = "tests";
  c.TestGeneration.TimeoutInSeconds = 30;
  c.TestGeneration.UnitTestStyle = UnitTestStyleTableDrivenQuillmark;
  c.FeatureFlags.HideSensitiveInformation = true;
  // One filter has a range and the other an empty one, so the golden file covers both forms.
  c.Filters = {{"pkg/**", "", ast::location::Range{{3, 1}, {9, 2}}}, {"**", "^Add$", {}}};
  c.FilteredPaths = {"pkg/a.go"};
  EXPECT_EQ(indented(c), golden("configuration-full.json"));

  // The settings file form reads back into the same record.
  ProjectConfiguration back;
  // The record is compared through its written form after reading, so a member lost in either
  // direction changes the text.
  ASSERT_EQ(back.ReadJson(nlohmann::json::parse(golden("configuration-full.json"))), nullptr);
  EXPECT_EQ(indented(back), golden("configuration-full.json"));
  // An explicit choice of reflection for fields is kept, also when false.
  ProjectConfiguration chosen;
  ASSERT_EQ(chosen.ReadJson(nlohmann::json::parse(R"({"TestGeneration": {"AllowReflectionForFields": false}})")),
            nullptr);
  EXPECT_TRUE(chosen.TestGeneration.AllowReflectionForFieldsSet);
  EXPECT_FALSE(chosen.TestGeneration.AllowReflectionForFields);
  EXPECT_NE(indented(chosen).find("\"AllowReflectionForFields\": false"), std::string::npos) << indented(chosen);
  // The extra flag separates an explicit false from a key that was not given, which a plain bool
  // cannot do.
  EXPECT_FALSE(back.TestGeneration.AllowReflectionForFieldsSet);
  ProjectConfiguration bad;
  // A negative timeout and an object in place of the filter list must be reported, not turned into
  // defaults.
  EXPECT_NE(bad.ReadJson(nlohmann::json::parse(R"({"TestGeneration": {"TimeoutInSeconds": -1}})")), nullptr);
  EXPECT_NE(bad.ReadJson(nlohmann::json::parse(R"({"Filters": {}})")), nullptr);
}

TEST(RecordCompareTest, AbsentFirstAndKeys) {
  auto project = [](std::string name) {
    auto p = std::make_shared<Project>();
    p->Name = std::move(name);
    return p;
  };
  auto fetch = [](std::string url) {
    auto f = std::make_shared<ProjectFetch>();
    f->URL = std::move(url);
    return f;
  };
  // An absent record sorts before any present one, and two absent records are equal.
  EXPECT_EQ(Project::Compare(nullptr, nullptr), 0);
  EXPECT_EQ(Project::Compare(nullptr, project("a").get()), -1);
  EXPECT_EQ(Project::Compare(project("a").get(), nullptr), 1);
  EXPECT_EQ(Project::Compare(project("a").get(), project("ab").get()), -1);
  // As unsigned bytes 0xc3 is 195 and "z" is 122, so the result is 1. Comparing as signed
  // characters would turn the order round.
  EXPECT_EQ(Project::Compare(project("\xc3").get(), project("z").get()), 1);  // bytewise

  // AnalyzeFetch: project first; Origin: fetch first.
  AnalyzeFetch a, b;
  // The two keys are set against each other on purpose: project "a" is below "b", while fetch "z"
  // is above "y". The sign of the result then shows which key was compared first, -1 for the
  // project and 1 for the fetch.
  a.Project = project("a");
  a.Fetch = fetch("z");
  b.Project = project("b");
  b.Fetch = fetch("y");
  EXPECT_EQ(AnalyzeFetch::Compare(&a, &b), -1);
  Origin oa = a.Origin(), ob = b.Origin();
  EXPECT_EQ(Origin::Compare(&oa, &ob), 1);

  // Languages and identifiers never take part.
  AnalyzeFile fa, fb;
  fa.Project = fb.Project = project("p");
  fa.Fetch = fb.Fetch = fetch("u");
  fa.File = std::make_shared<ProjectFile>();
  fa.File->Path = "x.go";
  fa.File->Language = "golang";
  fa.File->ID = 1;
  // This makes a new object. Sharing the pointer would change the language and ID on both sides
  // and the test would prove nothing.
  fb.File = std::make_shared<ProjectFile>(*fa.File);
  fb.File->Language = "java";
  fb.File->ID = 2;
  fb.LanguageID = 3;
  EXPECT_EQ(AnalyzeFile::Compare(&fa, &fb), 0);
  // With project and fetch equal, the absent file on the right decides, and the present one is the
  // greater.
  fb.File = nullptr;
  EXPECT_EQ(AnalyzeFile::Compare(&fa, &fb), 1);
}

}  // namespace
}  // namespace quillmark::model
