// The process-wide registry of language adapters.
#include "language/adapter.h"

#include "base/format.h"
#include "language/cache.h"
#include "language/testfile.h"

namespace quillmark::language {

void AdapterRegistry::RegisterAdapter(const AdapterPtr& a) {
  const std::string id = a->ID();
  // The scan finishes before either container changes, so a raise for a duplicate ID leaves the
  // list and the lookup table as they were.
  for (const auto& registered : adapters_) {
    if (registered->ID() == id) base::Raise(base::Format("Language adapter %q already registered", id));
  }
  adapters_.push_back(a);
  // Assignment through the index overwrites an earlier adapter of the same language, where emplace
  // would keep it.
  adaptersLookup_[a->Language()] = a;
}

std::vector<AdapterPtr> AdapterRegistry::Adapters() const {
  if (adapters_.empty()) base::Raise("no registered adapters");
  return adapters_;
}

std::map<model::language::Language, AdapterPtr> AdapterRegistry::AdaptersLookup() const {
  if (adapters_.empty()) base::Raise("no registered adapters");
  return adaptersLookup_;
}

AdapterPtr AdapterRegistry::AdapterWithLanguage(const model::language::Language& language) const {
  auto it = adaptersLookup_.find(language);
  // An empty registry ends here too, with this message rather than the one about no registered
  // adapters.
  if (it == adaptersLookup_.end()) base::Raise(base::Format("unknown language adapter with language %q", language));
  return it->second;
}

AdapterPtr AdapterRegistry::AdapterOfFile(std::string_view path) const {
  const size_t slash = path.rfind('/');
  // Only the text after the last slash is matched, so a dot in a folder name plays no part.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The first match in registration order wins, whereas the lookup by language gives the latest
  // adapter registered.
  for (const AdapterPtr& a : adapters_) {
    const std::string extension = a->DefaultFileExtension();
    // The name must be longer than the extension: with ".go", "src/a.go" matches (4 > 3) but
    // "src/.go" does not (3 > 3 fails). An empty extension would match every name, so it is passed
    // over.
    if (!extension.empty() && name.size() > extension.size() && name.ends_with(extension)) return a;
  }
  return nullptr;
}

bool Adapter::IsGeneratedTestFile(std::string_view text) const { return HasGeneratedMarker(text); }

std::string Adapter::MarkGeneratedTestFile(const std::string& text) const { return WithGeneratedMarker(text); }

AdapterRegistry& Registry() {
  // Built on the first call, so code running during static initialisation can already register.
  static AdapterRegistry registry;
  return registry;
}

void RegisterAdapter(const AdapterPtr& a) { Registry().RegisterAdapter(a); }
std::vector<AdapterPtr> Adapters() { return Registry().Adapters(); }
std::map<model::language::Language, AdapterPtr> AdaptersLookup() { return Registry().AdaptersLookup(); }
AdapterPtr AdapterWithLanguage(const model::language::Language& language) {
  return Registry().AdapterWithLanguage(language);
}
AdapterPtr AdapterOfFile(std::string_view path) { return Registry().AdapterOfFile(path); }

ErrorPtr SaveStandardLibrary(const std::string& cachePath, Adapter& adapter, const std::string& rootPath,
                             std::vector<ErrorPtr>* problems) {
  auto library = adapter.StandardLibrary(cachePath, rootPath);
  if (library.err) return library.err;
  // Without a place to store them, the problems are dropped and the record is saved all the same.
  if (problems != nullptr) {
    *problems = library.problems;
    if (!problems->empty()) return base::NewError("the standard library does not translate without problems");
  }
  auto dependency = std::make_shared<model::ast::Dependency>();
  dependency->Packages = std::move(library.symbols);
  // SaveDependency puts the record in memory before it writes the file, so a failed write still
  // leaves it available to Dependency in this process.
  return SaveDependency(cachePath, adapter.ID(), "stdlib", dependency);
}

}  // namespace quillmark::language
