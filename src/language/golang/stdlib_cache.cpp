// Build tool: writes the declaration cache of the Go standard library
// ("dependency-golang-stdlib.gob", the adapter's StandardLibrary) into the
// folder given as the only argument. The program stores it as an asset and
// installs it into the folder the declaration cache falls back to.
#include <cstdio>
#include <memory>

#include "language/cache.h"
#include "language/golang/adapter.h"
#include "model/ast/package.h"

int main(int argc, char** argv) {
  using namespace quillmark;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  language::StandardLibraryResult stdlib = language::golang::DefaultAdapter()->StandardLibrary(argv[1], "");
  if (stdlib.err != nullptr) {
    std::fprintf(stderr, "%s\n", stdlib.err->Message().c_str());
    return 1;
  }
  auto dependency = std::make_shared<model::ast::Dependency>();
  dependency->Packages = stdlib.symbols;
  if (base::ErrorPtr err = language::SaveDependency(argv[1], "golang", "stdlib", dependency)) {
    std::fprintf(stderr, "%s\n", err->Message().c_str());
    return 1;
  }
  return 0;
}
