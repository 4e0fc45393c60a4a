// Reading speed of the Java syntax tree reader: a large output of the parser
// program, made by repeating the lines of the given JSON-lines files (default:
// the reader's record-family fixtures) up to the given size, read several
// times. Prints the size, the files read and MB/s (10^6 bytes per second) of
// each run.
//
//   qm_bench_java_reader [megabytes] [file.jsonl ...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "language/java/ast/reader.h"

using namespace quillmark::language::java::ast;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 200;
  std::vector<std::string> paths;
  for (int i = 2; i < argc; ++i) paths.emplace_back(argv[i]);
  if (paths.empty()) {
    for (const char* family : {"declarations", "expressions", "statements", "types", "module"}) {
      paths.push_back(std::string(QUILLMARK_JAVA_AST_TESTDATA) + "/" + family + ".jsonl");
    }
  }
  std::string lines;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      return 1;
    }
    std::stringstream s;
    s << in.rdbuf();
    lines += s.str();
  }
  if (lines.empty()) return 1;
  std::string output;
  while (output.size() < megabytes * 1e6) output += lines;

  for (int run = 0; run < 3; ++run) {
    const auto start = Clock::now();
    auto files = FastJSONUnmarshal(output);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (files.err != nullptr) {
      std::fprintf(stderr, "%s\n", files.err->Message().c_str());
      return 1;
    }
    std::printf("%.1f MB, %zu files, %.3f s: %.1f MB/s\n", output.size() / 1e6, files.value.size(), seconds,
                output.size() / 1e6 / seconds);
  }
  return 0;
}
