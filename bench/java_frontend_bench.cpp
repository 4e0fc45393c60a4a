// Figures of the Java parser program and its front end over one source tree:
//   qm_bench_java_frontend <folder> [charset]
// prints the Java files and their size, the program's run time, output size
// and peak memory, the reader's time and the whole front end's time.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "executil/executil.h"
#include "language/java/ast/frontend.h"
#include "language/java/ast/reader.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace ast = quillmark::language::java::ast;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// ru_maxrss is a high-water mark, in kilobytes on Linux, so dividing by 1024 gives megabytes:
// 524288 becomes 512. For RUSAGE_CHILDREN it is the largest child that has ended and been waited
// for, not a sum, so that figure has to be read after the run.
double maxRSSMegabytes(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [charset]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::string charset = argc > 2 ? argv[2] : "";
  ::setenv("QUILLMARK_JAVA_JAR_PATH", QUILLMARK_JAVA_JAR_DIR, 0);

  size_t files = 0;
  uintmax_t sourceBytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // extension() keeps the dot and the case and looks at the last suffix alone: A.java counts,
    // A.JAVA and A.java.txt do not.
    if (entry.is_regular_file() && entry.path().extension() == ".java") {
      ++files;
      sourceBytes += entry.file_size();
    }
  }
  std::printf("Java files: %zu, %.1f MB\n", files, static_cast<double>(sourceBytes) / 1e6);

  quillmark::executil::Command command;
  command.Cmd = {"java"};
  // Options for the Java runtime have to stand before -jar, since java hands whatever follows the
  // jar to the program.
  command.Cmd.insert(command.Cmd.end(), ast::JavaParserRuntimeOptions.begin(), ast::JavaParserRuntimeOptions.end());
  command.Cmd.insert(command.Cmd.end(), {"-jar", ast::JARFilePath(), "-p", folder});
  // end() - 2 is the place of "-p", so the charset option lands between the jar and the folder, as
  // in -e UTF-8 -p src. With no charset given, the program gets no -e at all.
  if (!charset.empty()) command.Cmd.insert(command.Cmd.end() - 2, {"-e", charset});
  command.Capture = true;
  command.IgnoreExitError = true;
  command.Timeout = ast::TimeoutJavaParser;
  command.Env = {{"LC_ALL", "C.UTF-8"}};
  auto start = Clock::now();
  auto run = quillmark::executil::Run(command);
  if (!run.ok()) {
    std::fprintf(stderr, "%s\n", quillmark::base::ErrorText(run.err).c_str());
    return 1;
  }
  std::printf("Program: %.2f s, JSON %.1f MB, peak memory %.0f MB\n", secondsSince(start),
              static_cast<double>(run.value->StdOut.size()) / 1e6, maxRSSMegabytes(RUSAGE_CHILDREN));

  start = Clock::now();
  auto read = ast::FastJSONUnmarshal(run.value->StdOut);
  // Taken before the error check and the printing, since the same figure also gives the MB/s.
  double readSeconds = secondsSince(start);
  if (!read.ok()) {
    std::fprintf(stderr, "%s\n", quillmark::base::ErrorText(read.err).c_str());
    return 1;
  }
  std::printf("Reader: %zu files in %.2f s (%.0f MB/s), peak memory of this process %.0f MB\n", read.value.size(),
              readSeconds, static_cast<double>(run.value->StdOut.size()) / 1e6 / readSeconds,
              maxRSSMegabytes(RUSAGE_SELF));

  start = Clock::now();
  // Gets the folder and the charset alone, none of the output read above, so its time stands apart
  // from the two earlier figures.
  ast::ParsePathResult whole = ast::JavaParserParsePath(folder, charset);
  std::printf("Front end: %zu files, %zu problems in %.2f s%s\n", whole.Files.size(), whole.Problems.size(),
              secondsSince(start), whole.Err != nullptr ? (" error: " + whole.Err->Message()).c_str() : "");
  return 0;
}
