// Build tool: writes the Go standard library's declaration cache file into
// the folder named by its argument, for the program's stored assets.
#include <cstdio>

#include "language/adapter.h"
#include "language/golang/adapter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  quillmark::language::golang::Adapter adapter{quillmark::language::golang::ast::Frontend("")};
  if (auto err = quillmark::language::SaveStandardLibrary(argv[1], adapter)) {
    std::fprintf(stderr, "%s\n", err->Message().c_str());
    return 1;
  }
  return 0;
}
