// The latest-version look-up.
#include "cmd/quillmark-local/cmd/update.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "base/format.h"
#include "base/time.h"
#include "log/log.h"

#ifndef QUILLMARK_UPDATE_SOURCE
// Without the build setting the source is empty, and CheckForUpdate then returns before it touches
// the stamp or the network.
#define QUILLMARK_UPDATE_SOURCE ""
#endif

namespace quillmark::cmd::quillmark_local::cmd {
namespace {

constexpr std::chrono::seconds kUpdateInterval{6 * 60 * 60};

// Returns a view into the caller's text, which must outlive it; a result that is kept has to be
// copied into a string.
std::string_view trimSpace(std::string_view s) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Filled by the two callbacks while curl_easy_perform runs, and read once it has returned.
struct Transfer {
  std::string body;
  std::string reason;  // the reason phrase of the last status line
};

// libcurl may deliver the body in several pieces, so each is appended. Returning any other number
// than the one received would make libcurl abort the transfer.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  static_cast<Transfer*>(user)->body.append(data, size * count);
  return size * count;
}

// Keeps the reason phrase of "HTTP/1.1 404 Not Found" (HTTP/2 has none).
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  std::string_view line(data, size * count);
  // With redirects each response brings its own status line, and the later one replaces the
  // reason, so the last response's phrase is kept.
  if (line.starts_with("HTTP/")) {
    // The minimum turns "no blank found" into the line's end, as substr throws beyond it.
    // "HTTP/1.1 404 Not Found" becomes "404 Not Found" after trimming, and the part after its
    // first blank is "Not Found".
    std::string_view rest = line.substr(std::min(line.find(' '), line.size()));
    rest = trimSpace(rest);
    size_t blank = rest.find(' ');
    static_cast<Transfer*>(user)->reason = blank == std::string_view::npos ? "" : std::string(trimSpace(rest.substr(blank)));
  }
  return size * count;
}

base::Time now() {
  auto t = std::chrono::system_clock::now();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  // The count of nanoseconds is split into whole seconds and a rest, as base::Time holds them
  // apart. The local offset is looked up for this very moment, so it follows daylight saving time.
  std::time_t seconds = static_cast<std::time_t>(ns / 1000000000);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return base::Time{static_cast<int64_t>(seconds), static_cast<int32_t>(ns % 1000000000),
                    static_cast<int32_t>(local.tm_gmtoff)};
}

}  // namespace

std::string_view UpdateSource() { return QUILLMARK_UPDATE_SOURCE; }

bool ColourWanted(bool terminal, const char* noColor) { return terminal && (noColor == nullptr || *noColor == '\0'); }

bool LogColourWanted() { return ColourWanted(::isatty(STDERR_FILENO) == 1, std::getenv("NO_COLOR")); }

std::string UpdateNotice(bool colour) {
  const std::string text = "There is a new version of quillmark available! Please run `quillmark update`.";
  // The closing reset keeps the colours from running on into whatever is written next.
  return colour ? "\033[0;30m\033[0;102m" + text + "\033[0m" : text;
}

base::Result<std::string> VersionLatest(std::string_view source, std::chrono::milliseconds timeout) {
  static std::once_flag curlInitialised;
  // The global set-up is done once per process, even when several threads make their first look-up
  // together.
  std::call_once(curlInitialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // The handle is released on every return path below.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (curl == nullptr) return base::NewError("cannot download version file: cannot start the HTTP client");
  std::string url = std::string(source);
  while (url.ends_with("/")) url.pop_back();
  url += "/local/latest/version";
  Transfer transfer;
  // Starts out empty, so a first character after the transfer shows that libcurl wrote a message
  // of its own; otherwise the general text for the code is used.
  char errorText[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects have a list of their own, so that a redirect cannot lead to another kind of address
  // either.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  // One bound for everything (name look-up, connection, transfer), so the
  // look-up can never hold up the start of a run for longer.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  // Keeps libcurl from using signals for its time-outs, which would disturb a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 demands that the certificate be issued for the host asked; the peer check above
  // covers only the chain.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  CURLcode code = curl_easy_perform(c);
  if (code != CURLE_OK) {
    std::string text = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    // These two codes mean that data could not be received or taken over, so they are reported as
    // a failed read and not as a failed download.
    if (code == CURLE_WRITE_ERROR || code == CURLE_RECV_ERROR) {
      return base::NewError(base::Sprintf("cannot read version from downloaded version file: %s", {text}));
    }
    return base::NewError(base::Sprintf("cannot download version file: %s", {text}));
  }
  // An answer such as 404 is still a completed transfer for libcurl, so the status needs its own
  // check. It is the last response's status once redirects have been followed.
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) {
    return base::NewError(base::Sprintf("cannot download version file: status %d %s", {status, transfer.reason}));
  }
  return std::string(trimSpace(transfer.body));
}

UpdateCheck CheckForUpdate(const std::string& sharePath, std::string_view version, std::string_view source,
                           std::chrono::milliseconds timeout) {
  if (version == "development" || source.empty()) return {};
  std::string stampPath = sharePath + "/lastUpdateChecked";
  std::ifstream in(stampPath, std::ios::binary);
  if (in) {
    std::stringstream content;
    content << in.rdbuf();
    // The trimmed view points into a temporary string, which lives until this statement ends, so
    // the parse has to happen within it.
    base::Result<base::Time> last = base::ParseRFC3339(trimSpace(content.str()));
    if (!last.ok()) {
      log::Debugf("cannot unmarshal time from lastUpdateChecked file %s: %s", stampPath, last.err);
    } else {
      base::Time present = now();
      int64_t presentNanos = present.unix_seconds * 1000000000 + present.nanoseconds;
      int64_t lastNanos = last.value.unix_seconds * 1000000000 + last.value.nanoseconds;
      // A stamp one hour old is later than the time six hours ago and ends the check; one seven
      // hours old is not, and the look-up goes ahead. At exactly six hours it is due.
      if (lastNanos > presentNanos - std::chrono::nanoseconds(kUpdateInterval).count()) return {};
    }
  }

  log::Infof("Checking for updates");
  base::Result<std::string> latest = VersionLatest(source, timeout);
  // Returns before the stamp is written, so the next run tries again instead of waiting six hours.
  if (!latest.ok()) return {false, false, latest.err};
  UpdateCheck check;
  check.lookedUp = true;
  // The versions are compared as text, not by order: an older published version also leads to the
  // notice and sets newer.
  if (latest.value == version) {
    log::Infof("Latest version already installed");
  } else {
    // The notice's colour codes are ours, not outside text: not escaped.
    log::Write(log::Level::Info, UpdateNotice(LogColourWanted()), /*escape=*/false);
    check.newer = true;
  }
  // A stamp that cannot be written is reported in err, while newer and lookedUp keep what the
  // look-up found.
  check.err = CheckForUpdateMark(sharePath);
  return check;
}

base::ErrorPtr CheckForUpdateMark(const std::string& sharePath) {
  std::string text = base::FormatRFC3339(now(), true);
  // mkdir makes just the last folder, and one that exists already is fine. When a parent is
  // missing, the whole chain is created instead and the mode is then set on the last folder.
  if (::mkdir(sharePath.c_str(), 0750) != 0 && errno != EEXIST) {
    std::error_code ec;
    std::filesystem::create_directories(sharePath, ec);
    if (ec) return base::NewError(base::Sprintf("cannot create shared directory: %s", {ec.message()}));
    std::filesystem::permissions(sharePath, std::filesystem::perms(0750), ec);
  }
  std::string path = sharePath + "/lastUpdateChecked";
  // Replaced whole through a temporary file, so a reader never sees half a
  // stamp.
  std::string temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                          std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
  // The temporary file lies in the same folder as the stamp, so the rename stays within one file
  // system. Process and thread in its name keep writers running at the same time apart.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0660);
  bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // Closed even after a failed write, and a failing close counts too, since a write error may show
  // up only then.
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    // The message is made before the unlink, which could change errno.
    base::ErrorPtr err = base::NewError(base::Sprintf("could not write to lastChecked file: %s", {std::strerror(errno)}));
    ::unlink(temporary.c_str());
    return err;
  }
  return nullptr;
}

}  // namespace quillmark::cmd::quillmark_local::cmd
