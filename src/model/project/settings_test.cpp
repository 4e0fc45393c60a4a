/*
 * Checks how project settings are written, read back, validated and turned into a source folder,
 * with real files below temporary folders. Each test makes its own TempDir or works from JSON text
 * alone, so no state passes between them. Written settings are compared with one exact text and
 * then go through the reader, while refused settings are recognised by the error found inside the
 * returned one. The path offset test changes one project folder step by step, so its blocks depend
 * on their order.
 */
#include "model/project/settings.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "language/temp_dir_test.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::project {
namespace {

namespace errs = model::errors;
namespace fs = std::filesystem;
using ::quillmark::language::testing::TempDir;

std::string readAll(const std::string& path) {
  // A file that cannot be opened gives an empty string here, so a missing file shows up as a
  // failed comparison in the caller.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes the parent folders first, since an output stream creates a file but no directory. The
// stream is a temporary that closes at the end of its statement, so the data is on disk before the
// next read.
void writeAll(const std::string& path, const std::string& data) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

// The comparison is byte for byte: tabs for indentation, no newline at the end, empty "Debug" and
// "FeatureFlags" objects kept, and unset values such as the path offset left out.
const std::string kWritten =
    "{\n\t\"Debug\": {},\n\t\"Code\": {\n\t\t\"FetchDependencies\": true\n\t},\n\t\"TestGeneration\": {\n"
    "\t\t\"TestFilePolicy\": 0,\n\t\t\"UnitTestStyle\": 0\n\t},\n\t\"FeatureFlags\": {}\n}";

TEST(ProjectSettingsTest, WritesTheFetchFormOnceWithMaskedBits) {
  TempDir tmp;
  const std::string data = tmp.path() + "/project";
  // The umask also applies to mkdir, so the real mode of this folder depends on the environment.
  // The checks below therefore test for forbidden bits instead of one exact mode.
  ASSERT_EQ(::mkdir(data.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0777), 0);  // a world-writable parent gives no world bits

  ASSERT_EQ(WriteProjectConfigurationWithFetchDependenciesToJSON(data), nullptr);
  const std::string file = data + "/" + SettingsPathRelative;
  EXPECT_EQ(readAll(file), kWritten);
  struct stat st {};
  ASSERT_EQ(::stat((data + "/.quillmark").c_str(), &st), 0);
  // 07027 covers the special bits, group write and every bit for others, which is what 0750 must
  // not contain.
  EXPECT_EQ(st.st_mode & 07027, 0u);
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // 07137 adds the execute bits of owner and group to that mask, so a mode of 0640 or less passes.
  EXPECT_EQ(st.st_mode & 07137, 0u);

  auto read = ConfigurationFromSettings(data);
  ASSERT_TRUE(read.ok()) << base::ErrorText(read.err);
  EXPECT_TRUE(read.value.Code.FetchDependencies);

  // A second write fails and leaves the file as it was.
  writeAll(file, "{\"Code\":{}}");
  base::ErrorPtr again = WriteProjectConfigurationWithFetchDependenciesToJSON(data);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(errs::ContainsError(again, ErrFileExists));
  EXPECT_NE(base::ErrorText(again).find("file exists"), std::string::npos);
  // The file now holds a text other than kWritten, so replacing it with the standard form would be
  // noticed.
  EXPECT_EQ(readAll(file), "{\"Code\":{}}");
}

// An existing ".quillmark" folder does not count as existing settings; the write is refused for
// the file alone.
TEST(ProjectSettingsTest, WritesIntoAnExistingHiddenFolder) {
  TempDir tmp;
  fs::create_directories(tmp.path() + "/.quillmark");
  ASSERT_EQ(WriteProjectConfigurationWithFetchDependenciesToJSON(tmp.path()), nullptr);
  EXPECT_EQ(readAll(tmp.path() + "/" + SettingsPathRelative), kWritten);
}

TEST(ProjectSettingsTest, MissingSettingsAreRecognisable) {
  TempDir tmp;
  auto none = ConfigurationFromSettings(tmp.path());
  EXPECT_TRUE(errs::ContainsError(none.err, errs::ErrNoSuchFileOrDirectory));
  fs::create_directories(tmp.path() + "/.quillmark");
  none = ConfigurationFromSettings(tmp.path());
  EXPECT_TRUE(errs::ContainsError(none.err, errs::ErrNoSuchFileOrDirectory));
  // This puts a directory where the file belongs. Reading it must fail with a different error, so
  // that callers can tell a project without settings from one whose settings cannot be read.
  fs::create_directories(tmp.path() + "/" + SettingsPathRelative);
  auto directory = ConfigurationFromSettings(tmp.path());
  ASSERT_NE(directory.err, nullptr);
  EXPECT_FALSE(errs::ContainsError(directory.err, errs::ErrNoSuchFileOrDirectory));
}

TEST(ProjectSettingsTest, KeysMatchWithoutRegardToCase) {
  // In the third text the later "code" object holds just an unknown key, and the true set through
  // "CODE" must survive: duplicates are merged member by member. In the fourth the later true
  // replaces the earlier false.
  for (const char* text : {
           R"({"Code":{"FetchDependencies":true}})",
           R"({"code":{"fetchdependencies":true}})",
           R"({"CODE":{"FETCHDEPENDENCIES":true},"Unknown":1,"code":{"unknownToo":[]}})",
           R"({"cOdE":{"FetchDependencies":false},"Code":{"fetchDependencies":true}})",
       }) {
    auto c = NewProjectConfigurationFromJSON(text);
    ASSERT_TRUE(c.ok()) << text << ": " << base::ErrorText(c.err);
    EXPECT_TRUE(c.value.Code.FetchDependencies) << text;
  }
  // Two spellings of one map key also merge, giving both entries. Keys inside the map are data, so
  // "Key" keeps its capital letter.
  auto c = NewProjectConfigurationFromJSON(
      R"({"pathoffset":"src/","predefines":{"Key":"v1"},"Predefines":{"other":"v2"},"filters":[{"file":"a.java"}]})");
  ASSERT_TRUE(c.ok()) << base::ErrorText(c.err);
  EXPECT_EQ(c.value.PathOffset, "src/");
  EXPECT_EQ(c.value.Predefines, (std::map<std::string, std::string>{{"Key", "v1"}, {"other", "v2"}}));
  ASSERT_EQ(c.value.Filters.size(), 1u);
  EXPECT_EQ(c.value.Filters[0].File, "a.java");
}

TEST(ProjectSettingsTest, InvalidSettingsAreRejected) {
  struct Case {
    const char* text;
    base::ErrorPtr cause;  // in the validation list; null: a decoding error
  };
  for (const auto& c : std::initializer_list<Case>{
           {R"({"PathOffset":"src"})", errs::ErrNotAPathOffset},
           {R"({"PathOffset":"../src/"})", errs::ErrNotAPathOffset},
           {R"({"PathOffset":"/src/"})", errs::ErrNotAPathOffset},
           {R"({"Predefines":{"a_b":"c"}})", errs::ErrProjectConfigurationPredefinesInvalidCharacters},
           {R"({"Predefines":{"ab":"c d"}})", errs::ErrProjectConfigurationPredefinesInvalidCharacters},
           {R"({"URL":"https:///path"})", errs::ErrInvalidGitURL},
           {R"({"URL":"https://example.com/a"})", errs::ErrArgumentIsNil},
           {R"({"Code":{"FetchDependencies":"yes"}})", nullptr},
           {R"({"Code":)", nullptr},
       }) {
    auto r = NewProjectConfigurationFromJSON(c.text);
    ASSERT_NE(r.err, nullptr) << c.text;
    // Decoding and validation failures are both internal errors; what separates them is whether
    // ErrValidation is inside.
    auto internal = base::As<errs::InternalError>(r.err);
    ASSERT_NE(internal, nullptr) << c.text;
    if (c.cause == nullptr) {
      EXPECT_FALSE(errs::ContainsError(r.err, errs::ErrValidation)) << c.text;
      continue;
    }
    EXPECT_TRUE(errs::ContainsError(r.err, errs::ErrValidation)) << c.text;
    auto list = std::dynamic_pointer_cast<const ValidationErrors>(internal->Data());
    ASSERT_NE(list, nullptr) << c.text;
    bool found = false;
    // The whole list is searched because one configuration can break several rules, and the
    // expected cause need not come first.
    for (const auto& e : list->Errors) found = found || errs::ContainsError(e, c.cause);
    EXPECT_TRUE(found) << c.text << ": " << base::ErrorText(r.err);
  }
  EXPECT_TRUE(NewProjectConfigurationFromJSON(R"({"PathOffset":"src/","Predefines":{"A1":"b2"}})").ok());
}

TEST(ProjectSettingsTest, InvalidCredentialsStaySecret) {
  // Each text fails validation while holding a secret: an empty user, an SSH key with an https
  // URL, and an unknown kind. Even the unknown kind must have its values hidden.
  for (const char* text : {
           R"({"URL":"https://example.com/a","Credential":{"Kind":"basic","Values":{"password":"s3cretPW","user":""}}})",
           R"({"URL":"https://example.com/a","Credential":{"Kind":"sshkey","Values":{"sshkey":"s3cretPW"}}})",
           R"({"URL":"https://example.com/a","Credential":{"Kind":"odd","Values":{"token":"s3cretPW"}}})",
       }) {
    auto r = NewProjectConfigurationFromJSON(text);
    ASSERT_TRUE(errs::ContainsError(r.err, errs::ErrValidation)) << text;
    std::string shown = base::ErrorText(r.err);
    EXPECT_EQ(shown.find("s3cretPW"), std::string::npos) << shown;
    // Requiring the marker shows that the credential was printed in masked form, not merely left
    // out.
    EXPECT_NE(shown.find("REDACTED"), std::string::npos) << shown;
  }
}

TEST(ProjectSettingsTest, OffsetPathForURL) {
  TempDir tmp;
  const std::string data = tmp.path() + "/myproject";
  fs::create_directories(data);
  struct Case {
    const char* url;
    std::string want;
  };
  // The port and the ".git" ending are dropped, "localhost" adds no folder of its own, and a URL
  // without a path gives the host alone. With no URL the last element of the data path,
  // "myproject", is used.
  for (const auto& c : std::initializer_list<Case>{
           {"https://gitlab.example.com:8443/group/project.git", "src/gitlab.example.com/group/project/"},
           {"ssh://git@localhost/p", "src/p/"},
           {"https://example.com", "src/example.com/"},
           {"", "src/myproject/"},
       }) {
    auto r = OffsetPathForURL(c.url, data);
    ASSERT_TRUE(r.ok()) << c.url << ": " << base::ErrorText(r.err);
    EXPECT_EQ(r.value, c.want) << c.url;
  }
  // Segments are judged after percent-decoding, so "%2e%2e" counts as "..". In the last URL the
  // dots stand in the host, which also becomes a folder name and needs the same check.
  for (const char* url : {"https://example.com/a/../../etc/", "https://example.com/./x", "https://example.com/%2e%2e/x",
                          "https://../x"}) {
    auto r = OffsetPathForURL(url, data);
    EXPECT_TRUE(errs::ContainsError(r.err, errs::ErrNotAPathOffset)) << url << ": " << base::ErrorText(r.err);
  }
  EXPECT_NE(OffsetPathForURL("http://[::1", data).err, nullptr);

  // Configured settings win over the URL, which alone would give "src/example.com/x/".
  writeAll(data + "/" + SettingsPathRelative, R"({"PathOffset":"custom/dir/"})");
  auto configured = OffsetPathForURL("https://example.com/x", data);
  EXPECT_EQ(configured.value, "custom/dir/");
  // Broken settings must end in an error, not in a silent return to the derived offset.
  writeAll(data + "/" + SettingsPathRelative, R"({"PathOffset":"bad"})");
  EXPECT_TRUE(errs::ContainsError(OffsetPathForURL("", data).err, errs::ErrValidation));

  // The broken settings have to go first, or they would fail the call before the "src" folder is
  // looked at.
  fs::remove_all(data + "/.quillmark");
  fs::create_directories(data + "/src");
  auto withSrc = OffsetPathForURL("https://example.com/x", data);
  ASSERT_TRUE(withSrc.ok());
  EXPECT_EQ(withSrc.value, "");
}

}  // namespace
}  // namespace quillmark::model::project

namespace quillmark::model::project {
namespace {

TEST(ProjectSettingsTest, NewModesFollowTheNearestDirectoryMasked) {
  ::quillmark::language::testing::TempDir tmp;
  struct Case {
    mode_t directory, folder, file;
  };
  // For 0777 the folder gets 0777 & 0750 = 0750, and the file 0666 & 0640 = 0640. For 0710 the
  // folder keeps 0710, while the file loses the execute bits and ends at 0600.
  for (const auto& c : std::initializer_list<Case>{{0777, 0750, 0640}, {0755, 0750, 0640}, {0700, 0700, 0600}, {0710, 0710, 0600}}) {
    ASSERT_EQ(::chmod(tmp.path().c_str(), c.directory), 0);
    // Two levels of this path do not exist, so the search has to climb until it reaches the
    // temporary folder.
    auto folder = NewFolderMode(tmp.path() + "/missing/deeper/new");
    auto file = NewFileMode(tmp.path() + "/new");
    ASSERT_TRUE(folder.ok() && file.ok());
    EXPECT_EQ(folder.value, c.folder) << std::oct << c.directory;
    EXPECT_EQ(file.value, c.file) << std::oct << c.directory;
  }
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0700), 0);
}

}  // namespace
}  // namespace quillmark::model::project
