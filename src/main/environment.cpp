// The process entry's environment filter.
#include "main/environment.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

#include "base/format.h"
#include "log/log.h"

extern char** environ;

namespace quillmark::main {
namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

const std::set<std::string, std::less<>>& allowedSet() {
  static const std::set<std::string, std::less<>> set(AllowedEnvironmentVariables().begin(),
                                                      AllowedEnvironmentVariables().end());
  return set;
}

}  // namespace

const std::vector<std::string>& AllowedEnvironmentVariables() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list = {
        // General and locale.
        "HOME", "HOST", "HOSTNAME", "LANG", "LANGUAGE", "LC_ALL", "PWD", "USER",
        // Windows system and user profile (harmless on Linux, kept so that
        // the list is the same everywhere).
        "ALLUSERSPROFILE", "APPDATA", "CLIENTNAME", "COMPUTERNAME", "COMSPEC", "DRIVERDATA", "HOMEDRIVE",
        "HOMEPATH", "LOCALAPPDATA", "PATHEXT", "PROGRAMDATA", "PROGRAMFILES", "PROGRAMFILES(X86)", "PROGRAMW6432",
        "SYSTEMDRIVE", "SYSTEMROOT", "TEMP", "TMP", "USERDOMAIN", "USERDOMAIN_ROAMINGPROFILE", "USERNAME",
        "USERPROFILE", "WINDIR",
        // The user's configuration directory on Linux (where the share
        // directory lies by default), read after this filter ran.
        "XDG_CONFIG_HOME",
        // Native compilers.
        "CC", "CXX",
        // Go.
        "GO111MODULE", "GOCACHE", "GOPATH", "GOROOT",
        // Java.
        "JAVA_BINDIR", "JAVA_HOME", "JAVA_ROOT", "JDK_HOME", "JRE_HOME",
        // Set again by the asset installation.
        "QUILLMARK_DEPENDENCY_CACHE_DIRECTORY_ALTERNATIVE_PATH", "QUILLMARK_JAVA_JAR_PATH",
        // The executable search path.
        "PATH",
    };
    // The temporary folder of this system, where the cache folder of a run
    // and the temporary files of every child (Go, Java, the solver) go.
    list.insert(std::find(list.begin(), list.end(), "XDG_CONFIG_HOME"), "TMPDIR");
    // The variables that back options.
    for (const char* name : {"QUILLMARK_CACHE_PATH", "QUILLMARK_LOG_DEBUG", "QUILLMARK_LOG_PATH",
                             "QUILLMARK_LOG_QUIET", "QUILLMARK_LOG_VERBOSE", "QUILLMARK_MEMORY_LIMIT",
                             "QUILLMARK_SHARE_PATH", "QUILLMARK_TEST_GENERATION_DISABLE_ON_SAVE",
                             "QUILLMARK_TEST_GENERATION_TIMEOUT"}) {
      list.push_back(upper(name));
    }
    return list;
  }();
  return names;
}

base::ErrorPtr WhitelistEnvironmentVariables() {
  std::vector<std::string> copy;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) copy.emplace_back(*e);
  if (::clearenv() != 0) {
    return base::NewError(base::Sprintf("Cannot set environment variable: %s", {std::strerror(errno)}));
  }
  const auto& allowed = allowedSet();
  for (const std::string& entry : copy) {
    size_t eq = entry.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    std::string name = entry.substr(0, eq);
    if (allowed.find(upper(name)) == allowed.end()) continue;
    if (::setenv(name.c_str(), entry.c_str() + eq + 1, 1) != 0) {
      return base::NewError(base::Sprintf("Cannot set environment variable: %s", {std::strerror(errno)}));
    }
  }
  return nullptr;
}

void StartProcess() {
  log::HideSensitiveInformation = true;
  if (base::ErrorPtr err = WhitelistEnvironmentVariables(); err != nullptr) {
    std::string text = err->Message();
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    std::_Exit(1);
  }
}

model::ProjectConfigurationFeatureFlags EntryFeatureFlags() {
  model::ProjectConfigurationFeatureFlags flags;
  flags.CheckForUpdates = true;
  flags.DisableDebugLogging = true;
  flags.HideInternalDebugInformation = true;
  flags.HideSensitiveInformation = true;
  flags.DisableFeedbackMessage = false;
  return flags;
}

}  // namespace quillmark::main
