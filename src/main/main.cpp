// The process entry of the quillmark program.
#include <iostream>
#include <string>
#include <vector>

#include "base/error.h"
#include "cmd/command.h"
#include "cmd/quillmark-local/cmd/embedded.h"
#include "cmd/quillmark-local/cmd/root.h"
#include "language/golang/adapter.h"
#include "main/environment.h"

int main(int argc, char** argv) {
  using namespace quillmark;
  main::StartProcess();
  // Go first: every walk over the registered adapters handles Go before Java.
  language::golang::RegisterDefaultAdapter();

  cmd::quillmark_local::cmd::Command root;
  root.EmbeddedFiles = &cmd::quillmark_local::cmd::EmbeddedFiles();
  root.FeatureFlags = main::EntryFeatureFlags();

  std::vector<std::string> args(argv, argv + argc);
  try {
    return cmd::Exec(root, args);
  } catch (const base::InternalFailure& failure) {
    // A broken invariant that nothing below caught ends the run here.
    std::cout << std::flush;
    std::cerr << failure.what() << "\n" << std::flush;
    return 1;
  }
}
