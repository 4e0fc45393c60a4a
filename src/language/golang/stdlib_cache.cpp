// Build tool: writes the declaration cache of the Go standard library
// ("dependency-golang-stdlib.gob", the adapter's StandardLibrary) into the
// folder given as the only argument. The program stores it as an asset and
// installs it into the folder the declaration cache falls back to.
#include <cstdio>

#include "language/adapter.h"
#include "language/golang/adapter.h"

int main(int argc, char** argv) {
  using namespace quillmark;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  if (base::ErrorPtr err = language::SaveStandardLibrary(argv[1], *language::golang::DefaultAdapter())) {
    std::fprintf(stderr, "%s\n", err->Message().c_str());
    return 1;
  }
  return 0;
}
