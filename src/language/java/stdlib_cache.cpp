// Build tool: translates our Java model of the standard library (the tree
// conf/language/java/dependencies/stdlib under the given root) and writes its
// declaration cache ("dependency-java-stdlib.gob") into the output folder.
// Any problem of the translation fails the build: every model class and
// method must translate.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "language/adapter.h"
#include "language/java/adapter.h"

int main(int argc, char** argv) {
  using namespace quillmark;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <source root> <output folder>\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<base::ErrorPtr> problems;
  base::ErrorPtr err = language::SaveStandardLibrary(argv[2], *language::java::DefaultAdapter(), argv[1], &problems);
  // Each problem with its first lines (the message and the node), not the
  // stack of the translation.
  for (const auto& p : problems) {
    std::string text = base::ErrorText(p);
    size_t end = 0;
    for (int line = 0; line < 6 && end != std::string::npos; line++) end = text.find('\n', end + 1);
    std::fprintf(stderr, "%s\n", text.substr(0, end).c_str());
  }
  if (err != nullptr) {
    std::fprintf(stderr, "%s\n", base::ErrorText(err).c_str());
    return 1;
  }
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf("Java standard library cache written in %lld ms\n", static_cast<long long>(ms));
  return 0;
}
