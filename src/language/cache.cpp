// The declaration cache: in memory, in the cache directory, and in the folder
// of the stored standard-library caches.
#include "language/cache.h"

#include <cstdlib>
#include <future>
#include <mutex>
#include <shared_mutex>

#include <nlohmann/json.hpp>

#include "base/shutdown.h"
#include "encoding/encoding.h"
#include "language/fileutil.h"
#include "log/log.h"
#include "model/ast/binary.h"
#include "model/ast/names.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/project.h"
#include "model/symbol.h"

namespace quillmark::language {

namespace ast = model::ast;
namespace errors = model::errors;
using base::ErrorPtr;

namespace {

// language ID -> dependency name -> record, and the loads under way by the
// same keys; guarded by packagesLock (readers of the records take it shared),
// as is the alternative directory. Files are read, decoded and encoded
// outside the lock.
std::map<std::string, Dependencies>& packages() {
  static std::map<std::string, Dependencies> table;
  return table;
}
using LoadOutcome = std::shared_future<base::Result<DependencyPtr>>;
std::map<std::string, std::map<std::string, LoadOutcome>>& loading() {
  static std::map<std::string, std::map<std::string, LoadOutcome>> table;
  return table;
}
std::shared_mutex packagesLock;
std::string DependencyCacheDirectoryAlternativePath;

const base::ErrorPtr ErrNotADependency = base::NewError("not a dependency record");

}  // namespace

std::string DependencyFileName(const std::string& languageID, const std::string& dependencyName) {
  std::string name;
  name.reserve(dependencyName.size());
  for (char c : dependencyName) {
    if (c == '/' || c == '\\') {
      name += "@@";
    } else {
      name += c;
    }
  }
  std::string file = "dependency-" + languageID + "-" + name + ".gob";
  // A name past the file system's limit (a dependency named by a long
  // workspace path) keeps its head and is told apart by a digest of it all.
  constexpr size_t maxFileName = 255;
  if (file.size() > maxFileName) {
    std::string digest = model::ast::ManglingHash(name);
    size_t keep = maxFileName - ("dependency-" + languageID + "-").size() - digest.size() - 1 - 4;
    file = "dependency-" + languageID + "-" + name.substr(0, keep) + "-" + digest + ".gob";
  }
  return file;
}

// A record is one value: {"MetaData": {text: text}, "Packages": {import path:
// the package's binary node form}}; the packages carry their declarations
// under their registered kind names.
base::Result<std::string> EncodeDependency(const ast::Dependency& dependency) {
  encoding::Value value = encoding::Value::object();
  encoding::Value meta = encoding::Value::object();
  for (const auto& [k, v] : dependency.MetaData) meta[k] = v;
  value["MetaData"] = std::move(meta);
  auto onDemand = dependency.MetaData.find(kPackagesMetaDataKey);
  const bool perPackage = onDemand != dependency.MetaData.end() && onDemand->second == kPackagesOnDemandValue;
  encoding::Value pkgs = encoding::Value::object();
  for (const auto& [path, pkg] : dependency.Packages) {
    if (base::ShutdownRequested()) return base::ErrStopped;
    if (pkg != nullptr) ast::LoadDeferredPackage(*pkg);
    if (!perPackage || pkg == nullptr) {
      pkgs[path] = ast::ToBinaryValue(pkg);
      continue;
    }
    auto bytes = encoding::NewEncoding().EncodeBytes(ast::ToBinaryValue(pkg));
    if (!bytes.ok()) return bytes.err;
    pkgs[path] = encoding::Value::binary(std::move(bytes.value));
  }
  value["Packages"] = std::move(pkgs);
  auto bytes = encoding::NewEncoding().EncodeBytes(value);
  if (!bytes.ok()) return bytes.err;
  return std::string(bytes.value.begin(), bytes.value.end());
}

namespace {

// The package stored as its own bytes under path: only its Path until a
// lookup reaches it. Bytes that do not decode to that package leave it empty
// (logged): its names are then unknown, as if the library lacked them.
ast::PackagePtr deferredPackage(const std::string& path, const encoding::Bytes& stored) {
  auto pkg = std::make_shared<ast::Package>();
  pkg->Path = path;
  auto bytes = std::make_shared<const encoding::Bytes>(stored);
  ast::DeferPackage(pkg, [bytes, path](ast::Package& target) {
    auto fail = [&](const std::string& why) {
      log::Write(log::Level::Error,
                 base::Format("Ignoring the unreadable package %s of a dependency cache: %s", path, why));
    };
    encoding::Value value;
    if (auto err = encoding::NewEncoding().DecodeBytes(*bytes, value)) return fail(base::ErrorText(err));
    auto node = ast::FromBinaryValue(value);
    if (!node.ok()) return fail(base::ErrorText(node.err));
    auto decoded = std::dynamic_pointer_cast<ast::Package>(node.value);
    if (decoded == nullptr || decoded->Path != path) return fail("not the package's record");
    target.Declarations = std::move(decoded->Declarations);
    target.Dependencies = std::move(decoded->Dependencies);
    target.FileSet = std::move(decoded->FileSet);
  });
  return pkg;
}

}  // namespace

base::Result<DependencyPtr> DecodeDependency(const std::string& bytes) {
  encoding::Value value;
  if (auto err = encoding::NewEncoding().DecodeBytes(encoding::Bytes(bytes.begin(), bytes.end()), value)) return err;
  if (!value.is_object()) return ErrNotADependency;
  auto dependency = std::make_shared<ast::Dependency>();
  if (auto meta = value.find("MetaData"); meta != value.end() && !meta->is_null()) {
    if (!meta->is_object()) return ErrNotADependency;
    for (const auto& [k, v] : meta->items()) {
      if (!v.is_string()) return ErrNotADependency;
      dependency->MetaData[k] = v.get<std::string>();
    }
  }
  if (auto pkgs = value.find("Packages"); pkgs != value.end() && !pkgs->is_null()) {
    if (!pkgs->is_object()) return ErrNotADependency;
    for (const auto& [path, raw] : pkgs->items()) {
      if (raw.is_binary()) {
        dependency->Packages[path] = deferredPackage(path, raw.get_binary());
        continue;
      }
      auto node = ast::FromBinaryValue(raw);
      if (!node.ok()) return node.err;
      auto pkg = std::dynamic_pointer_cast<ast::Package>(node.value);
      if (node.value != nullptr && pkg == nullptr) return ErrNotADependency;
      dependency->Packages[path] = pkg;
    }
  }
  return dependency;
}

namespace {

// The record from a cache file; a failing read or decoding is returned.
base::Result<DependencyPtr> readCacheFile(const std::string& path) {
  auto data = fileutil::ReadFile(path);
  if (!data.ok()) return data.err;
  auto decoded = DecodeDependency(data.value);
  if (!decoded.ok()) {
    // A damaged or outdated file is a miss: the caller goes on as if it were absent.
    if (log::IsEnabled(log::Level::Warning)) {
      log::Write(log::Level::Warning,
                 base::Format("Ignoring unreadable dependency cache %s: %s", path, base::ErrorText(decoded.err)));
    }
    return base::WrapError("decode " + path + ": " + base::ErrorText(decoded.err), decoded.err);
  }
  return decoded;
}

}  // namespace

namespace {

// The record from memory, if there.
DependencyPtr storedRecord(const std::string& languageID, const std::string& dependencyName) {
  const auto& table = packages();
  if (auto lang = table.find(languageID); lang != table.end()) {
    if (auto it = lang->second.find(dependencyName); it != lang->second.end()) return it->second;
  }
  return nullptr;
}

// The alternative folder, taken from the environment when set there (it stays
// known after the variable is gone).
std::string alternativeDirectory() {
  std::unique_lock write(packagesLock);
  if (const char* alt = std::getenv(kDependencyCacheAlternativePathVariable); alt != nullptr && *alt != '\0') {
    DependencyCacheDirectoryAlternativePath = alt;
  }
  return DependencyCacheDirectoryAlternativePath;
}

// Reads the record from the cache file or the alternative folder.
base::Result<DependencyPtr> readRecord(const std::string& cachePath, const std::string& fileName,
                                       const std::string& dependencyName) {
  const std::string cacheFilePath = fileutil::JoinPath(cachePath, fileName);
  log::Debugf("Loading dependency at %s", cacheFilePath);
  auto record = readCacheFile(cacheFilePath);
  if (!record.ok()) {
    const ErrorPtr first = errors::NewInternalError(record.err, base::MakeData(cacheFilePath));
    const std::string alternativePath = alternativeDirectory();
    if (alternativePath.empty()) return first;
    const std::string altPath = fileutil::JoinPath(alternativePath, fileName);
    log::Debugf("Loading dependency from alternative path at %s", altPath);
    record = readCacheFile(altPath);
    if (!record.ok()) return first;
  }
  log::Debugf("Loaded dependency %s", dependencyName);
  return record;
}

}  // namespace

base::Result<DependencyPtr> Dependency(const std::string& cachePath, const std::string& languageID,
                                       const std::string& dependencyName) {
  {
    std::shared_lock read(packagesLock);
    if (DependencyPtr stored = storedRecord(languageID, dependencyName)) return stored;
  }
  if (cachePath.empty()) return ErrorPtr(errors::NewInternalError(errors::ErrCachePathIsEmpty));

  // One thread reads the file; the others asking meanwhile wait for its outcome.
  std::promise<base::Result<DependencyPtr>> promise;
  {
    std::unique_lock write(packagesLock);
    if (DependencyPtr stored = storedRecord(languageID, dependencyName)) return stored;
    auto& underWay = loading()[languageID];
    if (auto it = underWay.find(dependencyName); it != underWay.end()) {
      LoadOutcome outcome = it->second;
      write.unlock();
      return outcome.get();
    }
    underWay.emplace(dependencyName, promise.get_future().share());
  }

  base::Result<DependencyPtr> record;
  try {
    record = readRecord(cachePath, DependencyFileName(languageID, dependencyName), dependencyName);
  } catch (...) {
    // Waiting threads must not wait for ever; they see the same failure.
    std::unique_lock write(packagesLock);
    loading()[languageID].erase(dependencyName);
    promise.set_exception(std::current_exception());
    throw;
  }
  {
    std::unique_lock write(packagesLock);
    loading()[languageID].erase(dependencyName);
    // A failure is not kept: the next call tries the files again.
    if (record.ok()) {
      // A record saved meanwhile is newer than the file and wins.
      record.value = packages()[languageID].emplace(dependencyName, record.value).first->second;
    }
  }
  promise.set_value(record);
  return record;
}

base::ErrorPtr SaveDependency(const std::string& cachePath, const std::string& languageID,
                              const std::string& dependencyName, const DependencyPtr& dependency) {
  if (dependency == nullptr) return errors::NewInternalError(errors::ErrMalformedData, base::MakeData(dependencyName));
  dependency->MetaData["name"] = dependencyName;

  {
    std::unique_lock write(packagesLock);
    packages()[languageID][dependencyName] = dependency;
  }
  auto bytes = EncodeDependency(*dependency);
  if (!bytes.ok()) return bytes.err;
  if (cachePath.empty()) return errors::NewInternalError(errors::ErrCachePathIsEmpty);

  const std::string path = fileutil::JoinPath(cachePath, DependencyFileName(languageID, dependencyName));
  log::Debugf("Save dependency %s", path);
  if (auto err = fileutil::MkdirAll(cachePath, 0750)) return err;
  return fileutil::WriteFileAtomic(path, bytes.value, 0644);
}

base::Result<Dependencies> LoadDependencies(const model::ProjectConfiguration* config, const std::string& cachePath,
                                            ast::Scope& scope, const model::Symbol& symbol) {
  return LoadDependenciesFromMap(config, cachePath, scope, symbol.Dependencies());
}

namespace {

struct Loader {
  const model::ProjectConfiguration& config;
  const std::string& cachePath;
  ast::Scope& scope;
  std::set<std::string> visited;
  Dependencies result;

  ErrorPtr load(const std::string& language, const std::string& name) {
    if (config.Code.DoNotLoadStandardLibrary && name == "stdlib") return nullptr;
    if (!visited.insert(name).second) return nullptr;
    auto record = Dependency(cachePath, language, name);
    if (!record.ok()) return record.err;
    result[name] = record.value;
    for (const auto& [path, pkg] : record.value->Packages) {
      if (pkg == nullptr || !pkg->Dependencies.has_value()) continue;
      auto names = pkg->Dependencies->find(language);
      if (names == pkg->Dependencies->end()) continue;
      for (const auto& dep : names->second) {
        if (ErrorPtr err = load(language, dep)) return err;
      }
    }
    if (!scope.HasDependencyLevel()) base::Raise("cannot add dependency as there is no dependency scope level");
    scope.AddDependency(record.value->Packages);
    return nullptr;
  }
};

}  // namespace

base::Result<Dependencies> LoadDependenciesFromMap(
    const model::ProjectConfiguration* config, const std::string& cachePath, ast::Scope& scope,
    const std::map<std::string, std::set<std::string>>& languageToDependencies) {
  if (languageToDependencies.empty()) return Dependencies{};
  if (!scope.HasDependencyLevel()) scope.MarkDependency();
  static const model::ProjectConfiguration kEmptyConfiguration;
  Loader loader{config != nullptr ? *config : kEmptyConfiguration, cachePath, scope, {}, {}};
  for (const auto& [language, names] : languageToDependencies) {
    for (const auto& name : names) {
      if (ErrorPtr err = loader.load(language, name)) return err;
    }
  }
  scope.Push();
  scope.MarkGlobal();
  return std::move(loader.result);
}

}  // namespace quillmark::language
