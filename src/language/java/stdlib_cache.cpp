// Build tool: translates our Java model of the standard library (the tree
// conf/language/java/dependencies/stdlib under the given root) and writes its
// declaration cache ("dependency-java-stdlib.gob") into the output folder.
// Any problem of the model's translation fails the build: every model class
// and method must translate. Given the JDK's sources (a folder of module
// folders), the cache also declares the JDK's public API: what the model
// does not declare comes from stubs of the JDK's declarations, whose bodies
// end a path as unsupported.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "language/adapter.h"
#include "language/cache.h"
#include "language/java/adapter.h"
#include "language/java/symbol/loading/jdk.h"
#include "model/analyze.h"

namespace {

using namespace quillmark;

// The problem's first lines (the message and the node), not the stack of
// the translation, with the file it belongs to.
std::string shortText(const base::ErrorPtr& p, int lines) {
  std::string text = base::ErrorText(p);
  if (auto ap = std::dynamic_pointer_cast<const model::AnalyzeProblem>(p); ap && ap->Origin.File) {
    text = ap->Origin.File->Path + ": " + text;
  }
  size_t end = 0;
  for (int line = 0; line < lines && end != std::string::npos; line++) end = text.find('\n', end + 1);
  return text.substr(0, end);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <source root> <output folder> [<JDK source folder>]\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const std::string root = argv[1];
  const std::string output = argv[2];
  auto adapter = language::java::DefaultAdapter();
  auto library = adapter->StandardLibrary(output, root);
  for (const auto& p : library.problems) std::fprintf(stderr, "%s\n", shortText(p, 6).c_str());
  if (library.err != nullptr) {
    std::fprintf(stderr, "%s\n", base::ErrorText(library.err).c_str());
    return 1;
  }
  if (!library.problems.empty()) {
    std::fprintf(stderr, "the standard library does not translate without problems\n");
    return 1;
  }
  auto dependency = std::make_shared<model::ast::Dependency>();
  dependency->Packages = std::move(library.symbols);

  if (argc == 4) {
    namespace fs = std::filesystem;
    const std::string work = (fs::path(output) / "jdk-work").string();
    std::error_code ec;
    fs::remove_all(work, ec);
    const std::string model = (fs::path(root) / "conf/language/java/dependencies/stdlib/src/stdlib").string();
    auto jdk = language::java::symbol::translateJdk(
        output, argv[3], model, language::java::symbol::declaredTypeNames(dependency->Packages), work);
    if (jdk.err != nullptr) {
      std::fprintf(stderr, "the JDK's declarations: %s\n", shortText(jdk.err, 12).c_str());
      return 1;
    }
    // A JDK type that does not translate is left out with the reason; the
    // rest of the JDK is declared.
    for (const auto& p : jdk.leftOut) std::printf("left out: %s\n", shortText(p, 2).c_str());
    std::printf("JDK: %zu sources, %zu stubs in %d rounds, %zu types left out\n", jdk.sources, jdk.stubs, jdk.rounds,
                jdk.excluded.size());
    dependency->Packages = std::move(jdk.packages);
    fs::remove_all(work, ec);
  }
  // A run decodes only the packages its lookups reach.
  dependency->MetaData[language::kPackagesMetaDataKey] = language::kPackagesOnDemandValue;
  if (base::ErrorPtr err = language::SaveDependency(output, adapter->ID(), "stdlib", dependency)) {
    std::fprintf(stderr, "%s\n", base::ErrorText(err).c_str());
    return 1;
  }
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf("Java standard library cache written in %lld ms\n", static_cast<long long>(ms));
  return 0;
}
