// The process entry of the quillmark program.
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/shutdown.h"
#include "cmd/command.h"
#include "cmd/quillmark-local/cmd/embedded.h"
#include "cmd/quillmark-local/cmd/root.h"
#include "language/golang/adapter.h"
#include "language/java/adapter.h"
#include "main/environment.h"

namespace {

volatile sig_atomic_t stopSignal = 0;

void onStopSignal(int sig) {
  stopSignal = sig;
  quillmark::base::RequestShutdown();
}

// SIGINT, SIGTERM and SIGHUP ask the run to stop: workers take no further
// work, children are killed, nothing more is written, and the run ends
// through its usual clean-up (the temporary cache folder goes). A second
// signal ends the program at once (the handler is reset by the first).
void installStopHandlers() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  action.sa_flags = SA_RESETHAND;  // no SA_RESTART: a blocking read returns
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the parent chose to ignore (nohup, a background job) stays
    // ignored.
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmark;
  main::StartProcess();
  installStopHandlers();
  // A reader that went away (an editor that quit and closed our standard
  // error, a pager closed early) gives the writer an error instead of ending
  // the program unseen: the clean-up at the end still runs. Child processes
  // start with the default action again.
  ::signal(SIGPIPE, SIG_IGN);
  // Go first: every walk over the registered adapters handles Go before Java.
  language::golang::RegisterDefaultAdapter();
  language::java::RegisterDefaultAdapter();

  cmd::quillmark_local::cmd::Command root;
  root.EmbeddedFiles = &cmd::quillmark_local::cmd::EmbeddedFiles();
  root.FeatureFlags = main::EntryFeatureFlags();
  // The program's own front end runs by its installed path, never by a
  // program of the same name found earlier on PATH.
  root.Installed = [](const std::string& installPath) {
    language::golang::DefaultAdapter()->SetFrontendProgram(installPath + "/bin/quillmark-go");
  };

  std::vector<std::string> args(argv, argv + argc);
  int status = 1;
  try {
    status = cmd::Exec(root, args);
  } catch (const base::InternalFailure& failure) {
    // A broken invariant that nothing below caught ends the run here.
    std::cout << std::flush;
    std::cerr << failure.what() << "\n" << std::flush;
  }
  // A run stopped by a signal ends as the shell reports a killed program;
  // a command that did not say so itself (the language server) says it here.
  if (stopSignal != 0) {
    if (status == 0) {
      const char* name = stopSignal == SIGINT ? "SIGINT" : stopSignal == SIGTERM ? "SIGTERM" : "SIGHUP";
      std::cerr << "stopped by " << name << "\n" << std::flush;
    }
    return 128 + stopSignal;
  }
  return status;
}
