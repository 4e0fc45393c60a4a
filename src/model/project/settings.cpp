// The project settings file: case-insensitive reading, the one written form,
// and the path offset of a project's sources.
#include "model/project/settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "base/file.h"
#include "base/json_writer.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::project {

using base::ErrorPtr;
namespace errs = model::errors;

// Relative to a project's data path. The writer below also spells the ".quillmark" folder on its
// own when creating it, so both must change together.
const std::string SettingsPathRelative = ".quillmark/settings.json";

// Each error is reduced to its message text, in the order of Errors.
base::PrettyValue ValidationErrors::ToPretty() const {
  std::vector<base::PrettyValue> texts;
  for (const auto& err : Errors) texts.push_back(base::PrettyValue::String(base::ErrorText(err)));
  return base::PrettyValue::List("[]error", std::move(texts));
}

namespace {

// --- Reading: keys matched to field names --------------------------------------------

// How a field's later value meets an earlier one of the same field: scalars
// and lists are replaced, records and maps are merged (as Go's decoder fills
// an existing struct or map), pointers to records are merged or, by null,
// dropped.
enum class Kind { Scalar, Record, Pointer, Map, List };

// Declared ahead because Field points to a Schema while Schema holds Fields.
struct Schema;
struct Field {
  // The canonical spelling: input keys are matched against it and the output member is stored
  // under it.
  const char* name;
  Kind kind;
  const Schema* schema;  // the fields of a record, pointer or list element
};
// The initializer_list only refers to its array, so copying a Schema copies no fields. Keep
// schemas as brace-initialised constants at namespace scope, where the array lives as long as they
// do.
struct Schema {
  std::initializer_list<Field> fields;
};

const Schema kLocation{{{"Line", Kind::Scalar, nullptr}, {"Column", Kind::Scalar, nullptr}}};
const Schema kFilter{{{"File", Kind::Scalar, nullptr},
                      {"Symbol", Kind::Scalar, nullptr},
                      {"Start", Kind::Record, &kLocation},
                      {"End", Kind::Record, &kLocation}}};
// Values is a Map, so its keys ("user", "password", "sshkey") are copied as written and their case
// matters, unlike field names.
const Schema kCredential{{{"ID", Kind::Scalar, nullptr}, {"Kind", Kind::Scalar, nullptr}, {"Values", Kind::Map, nullptr}}};
const Schema kDebug{{{"FailureUnitTestsPath", Kind::Scalar, nullptr}}};
const Schema kCode{{{"DependenciesCacheOriginalPath", Kind::Scalar, nullptr},
                    {"FetchDependencies", Kind::Scalar, nullptr},
                    {"LibrariesPath", Kind::Scalar, nullptr},
                    {"LibrariesOriginalPath", Kind::Scalar, nullptr},
                    {"DoNotLoadStandardLibrary", Kind::Scalar, nullptr},
                    {"SourceCharsetArgument", Kind::Scalar, nullptr}}};
const Schema kTestGeneration{{{"LoopCoverage", Kind::Scalar, nullptr},
                              {"TestFileLocation", Kind::Scalar, nullptr},
                              {"TestsPath", Kind::Scalar, nullptr},
                              {"TimeoutInSeconds", Kind::Scalar, nullptr},
                              {"AllowReflectionForFields", Kind::Scalar, nullptr},
                              {"TestFilePolicy", Kind::Scalar, nullptr},
                              {"UnitTestStyle", Kind::Scalar, nullptr}}};
const Schema kFeatureFlags{{{"CheckForUpdates", Kind::Scalar, nullptr},
                            {"DisableFeedbackMessage", Kind::Scalar, nullptr},
                            {"DisableDebugLogging", Kind::Scalar, nullptr},
                            {"HideInternalDebugInformation", Kind::Scalar, nullptr},
                            {"HideSensitiveInformation", Kind::Scalar, nullptr}}};
// The root schema. Credential is a Pointer, so a later null drops an earlier credential, while a
// null for Debug or Code leaves the earlier record alone. Lists with a null schema hold plain
// values.
const Schema kConfiguration{{{"URL", Kind::Scalar, nullptr},
                             {"Credential", Kind::Pointer, &kCredential},
                             {"PathOffset", Kind::Scalar, nullptr},
                             {"Predefines", Kind::Map, nullptr},
                             {"PathIgnoreList", Kind::List, nullptr},
                             {"Debug", Kind::Record, &kDebug},
                             {"Code", Kind::Record, &kCode},
                             {"TestGeneration", Kind::Record, &kTestGeneration},
                             {"FeatureFlags", Kind::Record, &kFeatureFlags},
                             {"Filters", Kind::List, &kFilter},
                             {"FilteredPaths", Kind::List, nullptr}}};

bool equalFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast is needed because std::tolower is undefined for negative char values, which bytes
    // above 127 can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The field a key names: the exactly matching one, else the first that
// matches without regard to case, else none.
const Field* fieldOf(const Schema& schema, std::string_view key) {
  // A full pass for the exact name comes first, so that a case-insensitive match earlier in the
  // schema cannot win over it. "url" fails this pass and finds "URL" in the next.
  for (const auto& f : schema.fields) {
    if (key == f.name) return &f;
  }
  for (const auto& f : schema.fields) {
    if (equalFold(key, f.name)) return &f;
  }
  return nullptr;
}

// Converts between the two JSON types by writing the value out and parsing it again; member names
// stay as they are.
nlohmann::json plain(const nlohmann::ordered_json& v) { return nlohmann::json::parse(v.dump()); }

// Declared ahead because canonical and canonicalInto call each other, one per nesting level.
void canonicalInto(nlohmann::json& out, const nlohmann::ordered_json& in, const Schema& schema);

// The value of a list element or a replaced record with its keys made canonical.
nlohmann::json canonical(const nlohmann::ordered_json& in, const Schema* schema) {
  // Without a schema there are no names to match, and a scalar or null has no keys, so both are
  // copied unchanged.
  if (schema == nullptr || !(in.is_object() || in.is_array())) return plain(in);
  if (in.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    // The array hands its own schema to each element: Filters carries kFilter, which describes one
    // filter.
    for (const auto& e : in) out.push_back(canonical(e, schema));
    return out;
  }
  // Starts from an empty object, so nothing of an earlier value survives; merging happens only in
  // canonicalInto, which is given the existing slot.
  nlohmann::json out = nlohmann::json::object();
  canonicalInto(out, in, *schema);
  return out;
}

// Copies the members of in that name fields of schema into out under the
// field names, in document order.
void canonicalInto(nlohmann::json& out, const nlohmann::ordered_json& in, const Schema& schema) {
  for (const auto& [key, value] : in.items()) {
    const Field* f = fieldOf(schema, key);
    // Keys that name no field are dropped silently, so an unknown setting is not an error.
    if (f == nullptr) continue;
    // Creates the member as null on first sight, or returns what an earlier spelling of the same
    // field stored, which the cases below then replace or merge.
    nlohmann::json& slot = out[f->name];
    switch (f->kind) {
      case Kind::Scalar:
        // Null does not undo an earlier value: {"URL":"a","url":null} keeps "a".
        if (!value.is_null()) slot = plain(value);
        break;
      case Kind::List:
        slot = canonical(value, f->schema);
        break;
      case Kind::Record:
      case Kind::Pointer:
        if (value.is_object()) {
          // An existing object is kept so that members add up:
          // {"code":{"LibrariesPath":"a"},"Code":{"FetchDependencies":true}} ends with both fields
          // under "Code".
          if (!slot.is_object()) slot = nlohmann::json::object();
          canonicalInto(slot, value, *f->schema);
        } else if (!value.is_null() || f->kind == Kind::Pointer) {
          // Null reaches this line only for a Pointer and clears it. Another non-object is stored
          // as it is, leaving the type mismatch for ReadJson to judge.
          slot = plain(value);
        }
        break;
      case Kind::Map:
        if (value.is_object()) {
          if (!slot.is_object()) slot = nlohmann::json::object();
          // Entries of a later map are added to the earlier ones, and an equal key takes the later
          // value.
          for (const auto& [k, v] : value.items()) slot[k] = plain(v);
        } else {
          slot = plain(value);
        }
        break;
    }
  }
}

// --- Files -------------------------------------------------------------------------

// base::PathError, wrapping ErrNoSuchFileOrDirectory for a missing path and
// ErrFileExists for an existing one, so that callers can tell those apart.
ErrorPtr fileError(const std::string& op, const std::string& path, int err) {
  // Built first for its message, which the wrapped variants reuse. OffsetPathForURL relies on the
  // wrapping to recognise a missing settings file.
  ErrorPtr plain = base::PathError(op, path, err);
  if (err == ENOENT) return base::WrapError(plain->Message(), errs::ErrNoSuchFileOrDirectory);
  if (err == EEXIST) return base::WrapError(plain->Message(), ErrFileExists);
  return plain;
}

// An internal error as a plain error value, for returning through Result.
ErrorPtr internalError(ErrorPtr err, base::DataPtr data = nullptr) {
  return errs::NewInternalError(std::move(err), std::move(data));
}

ErrorPtr internal(ErrorPtr err, const std::string& data) {
  return internalError(std::move(err), base::MakeData(base::PrettyValue::String(data)));
}

// Works on the text alone: "/a/b/" gives "/a", "/a" gives "/", "a" gives ".". Both "/" and "."
// give themselves, which is what ends the upward walk in nearestDirectoryMode.
std::string parentOf(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

// The permission bits of the nearest existing directory above path.
base::Result<mode_t> nearestDirectoryMode(const std::string& path) {
  // The search starts at the parent, so the mode of path itself is not consulted even when path
  // exists.
  std::string dir = parentOf(path);
  for (;;) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return static_cast<mode_t>(st.st_mode & 07777);
    if (errno != ENOENT && errno != ENOTDIR && errno != 0) return fileError("stat", dir, errno);
    std::string up = parentOf(dir);
    // The parent equals the directory only at "/" or ".", so there is nothing further up to try.
    if (up == dir) return fileError("stat", dir, ENOENT);
    dir = up;
  }
}

// The written form: only Code.FetchDependencies is set.
base::Result<std::string> fetchDependenciesSettings() {
  ProjectConfiguration configuration;
  configuration.Code.FetchDependencies = true;
  base::JsonWriter w("\t");
  configuration.WriteJson(w);
  // The writer holds on to its error, so one check after writing is enough.
  if (w.err() != nullptr) {
    return internalError(w.err(), std::make_shared<ProjectConfiguration>(configuration));
  }
  return w.str();
}

// Whether the relative path stays below the folder it is relative to: not
// absolute, no "." or ".." component.
bool staysBelow(std::string_view relative) {
  if (!relative.empty() && relative[0] == '/') return false;
  size_t i = 0;
  // The bound includes size() so that the last component is checked too. Components are compared
  // whole: "a/../b" is refused, "..a/b" passes, and empty components as in "a//b" or an empty path
  // pass.
  while (i <= relative.size()) {
    size_t j = relative.find('/', i);
    if (j == std::string_view::npos) j = relative.size();
    std::string_view component = relative.substr(i, j - i);
    if (component == "." || component == "..") return false;
    i = j + 1;
  }
  return true;
}

// Go's URL.Hostname: the host without its port and without IPv6 brackets.
std::string hostname(const std::string& host) {
  std::string h = host;
  // Brackets are handled before the port because an IPv6 address contains colons itself:
  // "[::1]:80" gives "::1".
  if (!h.empty() && h[0] == '[') {
    size_t close = h.find(']');
    return close == std::string::npos ? h.substr(1) : h.substr(1, close - 1);
  }
  size_t colon = h.rfind(':');
  if (colon != std::string::npos) h.erase(colon);
  return h;
}

}  // namespace

base::Result<mode_t> NewFolderMode(const std::string& path) {
  auto mode = nearestDirectoryMode(path);
  if (!mode.ok()) return mode.err;
  // Never grants group write or any access to others: a parent of 0755 gives 0750, one of 0700
  // stays 0700.
  return static_cast<mode_t>(mode.value & 0750);
}

base::Result<mode_t> NewFileMode(const std::string& path) {
  auto mode = nearestDirectoryMode(path);
  if (!mode.ok()) return mode.err;
  // As for folders, but also without execute bits: a parent of 0755 gives 0640, one of 0700 gives
  // 0600.
  return static_cast<mode_t>(mode.value & 0640);
}

base::Result<ProjectConfiguration> NewProjectConfigurationFromJSON(std::string_view data) {
  nlohmann::ordered_json document;
  try {
    // The ordered type keeps document order, which decides which of "url" and "URL" counts as the
    // later one; the plain type would sort them.
    document = nlohmann::ordered_json::parse(data);
  } catch (const nlohmann::json::exception& e) {
    return internalError(base::NewError(e.what()));
  }
  nlohmann::json canonicalDocument;
  if (document.is_object()) {
    canonicalDocument = nlohmann::json::object();
    canonicalInto(canonicalDocument, document, kConfiguration);
  } else {
    // A document that is not an object has no keys to match, so ReadJson gets it unchanged and
    // decides.
    canonicalDocument = plain(document);
  }
  ProjectConfiguration configuration;
  if (ErrorPtr err = configuration.ReadJson(canonicalDocument)) return internalError(err);
  if (auto problems = configuration.Validate(); !problems.empty()) {
    // All problems travel together as the data of one ErrValidation, so a caller sees more than
    // the first.
    auto data = std::make_shared<ValidationErrors>();
    data->Errors = std::move(problems);
    return internalError(errs::ErrValidation, data);
  }
  return configuration;
}

base::Result<ProjectConfiguration> ConfigurationFromSettings(const std::string& path) {
  std::string file = path + "/" + SettingsPathRelative;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return internal(fileError("stat", file, errno), path);
  // Checked before opening because open with O_RDONLY succeeds on a directory.
  if (!S_ISREG(st.st_mode)) return internal(fileError("read", file, EISDIR), path);
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return internal(fileError("open", file, errno), path);
  std::string data;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, since close may overwrite errno.
      int e = errno;
      ::close(fd);
      return internal(fileError("read", file, e), path);
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return NewProjectConfigurationFromJSON(data);
}

ErrorPtr WriteProjectConfigurationWithFetchDependenciesToJSON(const std::string& dataPath) {
  // The text is produced before anything touches the disk, so a failure here leaves no folder
  // behind.
  auto text = fetchDependenciesSettings();
  if (!text.ok()) return text.err;
  auto folderMode = NewFolderMode(dataPath);
  if (!folderMode.ok()) return internal(folderMode.err, dataPath);
  const std::string folder = dataPath + "/.quillmark";
  // An existing folder is fine; only the settings file must be new.
  if (::mkdir(folder.c_str(), folderMode.value) != 0 && errno != EEXIST) {
    return internal(fileError("mkdir", folder, errno), folder);
  }
  const std::string file = dataPath + "/" + SettingsPathRelative;
  auto fileMode = NewFileMode(dataPath);
  if (!fileMode.ok()) return internal(fileMode.err, dataPath);
  // Created exclusively: an existing file, or one made meanwhile, stays as it was.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fileMode.value);
  // If the file already exists, fileError turns EEXIST into an error wrapping ErrFileExists, which
  // callers can test for.
  if (fd < 0) return internal(fileError("open", file, errno), file);
  ErrorPtr err;
  for (size_t done = 0; done < text.value.size();) {
    // write may accept only part of the data, so the loop continues from the first unwritten byte.
    ssize_t n = ::write(fd, text.value.data() + done, text.value.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = fileError("write", file, errno);
      break;
    }
    done += static_cast<size_t>(n);
  }
  // close can report a delayed write failure, but an earlier write error takes precedence.
  if (::close(fd) != 0 && err == nullptr) err = fileError("close", file, errno);
  if (err != nullptr) return internal(err, file);
  return nullptr;
}

// The first source that applies wins: PathOffset from the settings, an existing "src" folder
// (empty offset), the URL, then the last component of dataPath.
base::Result<std::string> OffsetPathForURL(const std::string& url, const std::string& dataPath) {
  auto checked = [&](std::string offset) -> base::Result<std::string> {
    if (!staysBelow(offset)) return internalError(errs::ErrNotAPathOffset, base::MakeData(base::PrettyValue::String(offset)));
    return offset;
  };
  auto settings = ConfigurationFromSettings(dataPath);
  // Only a missing settings file lets the search go on; an unreadable or invalid one is returned
  // as the error.
  if (!settings.ok() && !errs::ContainsError(settings.err, errs::ErrNoSuchFileOrDirectory)) return settings.err;
  if (settings.ok() && !settings.value.PathOffset.empty()) return checked(settings.value.PathOffset);

  struct stat st {};
  if (::stat((dataPath + "/src").c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::string();

  if (!url.empty()) {
    auto parts = ParseURL(url);
    if (!parts.ok()) return internalError(parts.err, base::MakeData(base::PrettyValue::String(url)));
    std::string path = parts.value.path;
    // The leading slash of a URL path is removed for this check, because staysBelow refuses
    // absolute paths.
    if (!staysBelow(path.empty() || path[0] != '/' ? path : path.substr(1))) {
      return internalError(errs::ErrNotAPathOffset, base::MakeData(base::PrettyValue::String(url)));
    }
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".git") == 0) path.erase(path.size() - 4);
    if (path.empty() || path.back() != '/') path += '/';
    std::string host = hostname(parts.value.host);
    if (host.find('.') == std::string::npos) return checked("src" + path);
    return checked("src/" + host + path);
  }

  std::string base = dataPath;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // Keeps the last component: "/work/demo/" has lost its trailing slash above and gives
  // "src/demo/".
  if (size_t slash = base.rfind('/'); slash != std::string::npos && base.size() > 1) base = base.substr(slash + 1);
  // An empty dataPath ends as "src/./", which checked refuses because of its "." component.
  if (base.empty()) base = ".";
  return checked("src/" + base + "/");
}

}  // namespace quillmark::model::project
