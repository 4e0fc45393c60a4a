// A stand-in for "mvn" first on PATH, for tests of the Maven runs. It checks
// the command line (seven words with the program's name), records them, reads <localRepository> from the
// settings file and then, from its scenario folder:
//   "dependency:sources": copies repo/ into the local repository, unless
//     fail-sources exists (printed, exit status 1);
//   "dependency:list": prints list.txt, unless fail-list exists;
//   either goal sleeps 30 seconds first when sleep exists.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "language/temp_dir_test.h"

namespace quillmark::language::java::build::maven::testing {

class FakeMaven {
 public:
  // Writes the script into <folder>/bin and the scenario into
  // <folder>/scenario, and puts <folder>/bin first on PATH until destroyed.
  explicit FakeMaven(const std::string& folder) : scenario_(folder + "/scenario") {
    namespace fs = std::filesystem;
    fs::create_directories(scenario_ + "/repo");
    const std::string script = folder + "/bin/mvn";
    language::testing::WriteAll(script, R"(#!/bin/sh
scenario=')" + scenario_ + R"('
if [ $# -ne 6 ] || [ "$1" != --settings ] || [ "$3" != --file ] || [ "$5" != --batch-mode ]; then
  echo "fake mvn: unexpected arguments: $*"; exit 2
fi
printf '%s\n' "$@" > "$scenario/args-$6"
repo=$(sed -n 's:.*<localRepository>\(.*\)</localRepository>.*:\1:p' "$2")
[ -n "$repo" ] || { echo "fake mvn: no local repository"; exit 2; }
[ -e "$scenario/sleep" ] && sleep 30
case "$6" in
  dependency:sources)
    [ -e "$scenario/fail-sources" ] && { cat "$scenario/fail-sources"; exit 1; }
    cp -R "$scenario/repo/." "$repo/" ;;
  dependency:list)
    [ -e "$scenario/fail-list" ] && { cat "$scenario/fail-list"; exit 1; }
    cat "$scenario/list.txt" ;;
  *) echo "fake mvn: unknown goal $6"; exit 2 ;;
esac
)");
    fs::permissions(script, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    saved_ = path != nullptr ? path : "";
    ::setenv("PATH", (folder + "/bin:" + saved_).c_str(), 1);
  }
  ~FakeMaven() { ::setenv("PATH", saved_.c_str(), 1); }
  FakeMaven(const FakeMaven&) = delete;
  FakeMaven& operator=(const FakeMaven&) = delete;

  [[nodiscard]] const std::string& Scenario() const { return scenario_; }

 private:
  std::string scenario_;
  std::string saved_;
};

}  // namespace quillmark::language::java::build::maven::testing
