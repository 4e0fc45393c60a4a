// Running a program as a child process from the end-to-end tests, with its
// outputs captured and its exit status kept whatever it is.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "executil/executil.h"

namespace quillmark::testing {

struct Ran {
  int status = -1;  // -1 when the program could not be run; err then says why
  std::string out, err;
};

inline Ran runIn(const std::string& directory, std::vector<std::string> cmd,
                 const std::map<std::string, std::string>& env, std::chrono::seconds timeout) {
  executil::Command command;
  command.Cmd = std::move(cmd);
  command.Directory = directory;
  command.Env = env;
  command.Capture = true;
  command.IgnoreExitError = true;
  command.Timeout = timeout;
  auto result = executil::Run(command);
  Ran ran;
  if (result.err != nullptr || !result.value.has_value()) {
    ran.err = result.err != nullptr ? result.err->Message() : "no result";
    return ran;
  }
  ran.status = result.value->ExitStatus;
  ran.out = result.value->StdOut;
  ran.err = result.value->StdErr;
  return ran;
}

}  // namespace quillmark::testing
