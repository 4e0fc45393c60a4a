// Tests only: runs a Go tool (go, gofmt) in a Go-path workspace with
// modules off, so generated files and fixtures are checked by the real
// toolchain. The test target must define QUILLMARK_GO_CACHE (the build cache
// the tests share).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "executil/executil.h"

namespace quillmark::language::golang::testing {

struct ToolRun {
  int status = -1;
  std::string output;  // standard output and error together
};

// Runs cmd in dir with GOPATH gopath plus the Debian Go libraries (testify).
inline ToolRun RunGoTool(const std::vector<std::string>& cmd, const std::string& gopath, const std::string& dir) {
  executil::Command c;
  c.Cmd = cmd;
  c.Directory = dir;
  c.CombineOutput = true;
  c.IgnoreExitError = true;
  c.Timeout = std::chrono::minutes(5);
  c.Env = {{"GOPATH", gopath + ":/usr/share/gocode"},
           {"GO111MODULE", "off"},
           {"CGO_ENABLED", "0"},
           {"GOFLAGS", "-buildvcs=false"},
           {"GOCACHE", QUILLMARK_GO_CACHE}};
  auto [r, err] = executil::Run(c);
  if (err != nullptr || !r) return {-1, err != nullptr ? err->Message() : "no result"};
  return {r->ExitStatus, r->StdOut};
}

}  // namespace quillmark::language::golang::testing
