// Version and system-information texts.
#include "cmd/version.h"

#include <sys/utsname.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>

#include "base/error.h"
#include "base/strconv.h"

#ifndef QUILLMARK_VERSION
// VersionLine compares with this same text to leave out the "v", so the two must change together.
#define QUILLMARK_VERSION "development"
#endif
#ifndef QUILLMARK_REVISION
#define QUILLMARK_REVISION ""
#endif

namespace quillmark::cmd {
namespace {

constexpr std::string_view kOperatingSystem = "linux";

// Go's name of the processor architecture this program was built for.
constexpr std::string_view architecture() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__i386__)
  return "386";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
  return "ppc64le";
#elif defined(__s390x__)
  return "s390x";
#else
  // 32-bit RISC-V and big-endian 64-bit PowerPC end here too, as their branches also test the word
  // size or byte order.
  return "unknown";
#endif
}

// The value of an os-release line: unquoted when it is quoted.
std::string osReleaseValue(std::string_view raw) {
  // The size check keeps a lone quote character from counting as both the opening and the closing
  // one.
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    if (raw.front() == '"') {
      // Unquote gets the text with its quotes and resolves escapes. If it refuses the text, the
      // quotes are merely cut off below, so an odd value is still shown.
      base::Result<std::string> unquoted = base::Unquote(raw);
      if (unquoted.ok()) return unquoted.value;
    }
    return std::string(raw.substr(1, raw.size() - 2));
  }
  return std::string(raw);
}

}  // namespace

std::string_view Version() { return QUILLMARK_VERSION; }
std::string_view Revision() { return QUILLMARK_REVISION; }

std::string VersionLine(std::string_view programName, std::string_view version) {
  std::string line(programName);
  line += version == "development" ? " " : " v";
  line += version;
  line += " on ";
  line += kOperatingSystem;
  line += "/";
  // Fixed when the program is built: a 32-bit x86 build says "386" even on a 64-bit kernel, where
  // uname's Machine may differ.
  line += architecture();
  line += "\n";
  return line;
}

base::Result<std::vector<std::pair<std::string, std::string>>> SystemInformation() {
  return SystemInformation("/etc/os-release");
}

base::Result<std::vector<std::pair<std::string, std::string>>> SystemInformation(const std::string& osReleasePath) {
  struct utsname names {};
  if (::uname(&names) != 0) return base::NewError(std::string("uname: ") + std::strerror(errno));
  std::vector<std::pair<std::string, std::string>> entries = {
      {"KernelName", names.sysname},
      {"KernelRelease", names.release},
      {"KernelVersion", names.version},
      {"Machine", names.machine},
  };
  std::ifstream in(osReleasePath);
  std::string prettyName, versionID;
  // If the file cannot be opened, the first getline fails and the loop body never runs, which
  // leaves just the four kernel entries and no error.
  for (std::string line; std::getline(in, line);) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string_view key(line.data(), eq);
    // The key must match from the first column, and a repeated key overrides the earlier one. The
    // value is a string of its own, so it outlives the reuse of line.
    if (key == "PRETTY_NAME") prettyName = osReleaseValue(std::string_view(line).substr(eq + 1));
    if (key == "VERSION_ID") versionID = osReleaseValue(std::string_view(line).substr(eq + 1));
  }
  // An absent key and an empty value look alike here, and neither gives an entry.
  if (!prettyName.empty()) entries.emplace_back("ProductName", prettyName);
  if (!versionID.empty()) entries.emplace_back("ProductVersion", versionID);
  return entries;
}

void WriteSystemInformation(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& entries) {
  // Without entries even the leading empty line is left out.
  if (entries.empty()) return;
  out << "\n";
  for (const auto& [name, value] : entries) out << name << ": " << value << "\n";
}

}  // namespace quillmark::cmd
