// HTTP GET through libcurl.
#include "http/client/client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/shutdown.h"
#include "model/errors/errors.h"

namespace quillmark::http::client {
namespace {

using base::ErrorPtr;
using base::Format;

// Held only while the two values below are read or replaced, not during a request, so a slow
// transfer does not block SetTransport or SetOptions.
std::mutex stateMutex;
std::shared_ptr<Transport> currentTransport;  // guarded by stateMutex
Options currentOptions;                       // guarded by stateMutex

// Creates the default transport on first use, under the lock, so concurrent first callers share
// one. The returned copy of the pointer keeps a transport alive through its request even if
// SetTransport replaces it meanwhile.
std::shared_ptr<Transport> transport() {
  std::lock_guard<std::mutex> lock(stateMutex);
  if (currentTransport == nullptr) currentTransport = NewCurlTransport();
  return currentTransport;
}

// Anything below one millisecond becomes 1, because libcurl takes 0 for these options as "use the
// default" or "no limit". For example, 300 microseconds truncates to 0 and is raised to 1.
long milliseconds(base::Duration d) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  return ms < 1 ? 1 : static_cast<long>(ms);
}

// The state of one transfer that the write callback sees.
struct Transfer {
  CURL* handle = nullptr;
  const BodySink* sink = nullptr;
  int64_t maxBytes = 0;
  int64_t received = 0;
  // libcurl reports the same write error for either reason to refuse a piece. These two flags let
  // Get tell them apart afterwards.
  bool tooLarge = false;
  bool stopped = false;
};

// Returning fewer bytes than were offered makes libcurl abort the transfer. The cap is checked
// before the sink runs: with maxBytes 1000 and pieces of 600 and 401 bytes, the total reaches 1001
// and the sink never sees the second piece.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  transfer->received += static_cast<int64_t>(bytes);
  if (transfer->received > transfer->maxBytes) {
    transfer->tooLarge = true;
    return 0;
  }
  long status = 0;
  curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
  if (!(*transfer->sink)(status, std::string_view(data, bytes))) {
    transfer->stopped = true;
    return 0;
  }
  return bytes;
}

// A non-zero result makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which Get turns
// into ErrStopped.
int stopOnShutdown(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return base::ShutdownRequested() ? 1 : 0;
}

class CurlTransport final : public Transport {
 public:
  CurlTransport() {
    // The global set-up must run once per process, however many transports are made and on
    // whichever threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  base::Result<long> Get(const std::string& url, const Options& options, const BodySink& sink) override {
    std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    if (handle == nullptr) return base::NewError("cannot start an HTTP request");
    CURL* curl = handle.get();
    // libcurl keeps raw pointers to this object and to message, so both must outlive
    // curl_easy_perform; the sink is likewise borrowed from the caller for the length of the call.
    Transfer transfer{curl, &sink, options.MaxBodyBytes};
    char message[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its time-outs, which would not work reliably in a
    // program with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Set separately for redirects, so that an http answer cannot lead on to another scheme such
    // as file.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(options.ConnectTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, milliseconds(options.TotalTimeout));
    // Ends the request early when the server announces a larger size. A body sent without a length
    // is caught by the count in writeBody.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.MaxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    // A stop ends a transfer at once instead of after its time-out.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopOnShutdown);
    CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_ABORTED_BY_CALLBACK && base::ShutdownRequested()) return base::ErrStopped;
    // Covers both ways of exceeding the cap: counted in writeBody, or announced by the server. It
    // must precede the general branch so that callers can recognise ErrBodyTooLarge.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      return base::WrapError(
          Format("GET %s: %s (more than %d bytes)", url, ErrBodyTooLarge->Message(), options.MaxBodyBytes),
          ErrBodyTooLarge);
    }
    // A stop by the sink also yields an error code, but it is left for the end of the function,
    // where the status is known. The buffer may stay empty, hence the fallback text.
    if (code != CURLE_OK && !transfer.stopped) {
      std::string text = message[0] != '\0' ? message : curl_easy_strerror(code);
      return base::NewError(Format("GET %s: %s", url, text));
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Returns the status together with the error, so that GetBody and DownloadFile can name a 404
    // instead of reporting an unread answer.
    if (transfer.stopped) return {status, base::NewError(Format("GET %s: the answer was not read", url))};
    return status;
  }
};

ErrorPtr statusError(const std::string& url, long status) {
  return base::WrapError(Format("GET %s: %s %d", url, ErrUnexpectedStatus->Message(), status), ErrUnexpectedStatus);
}

ErrorPtr fileError(const char* operation, const std::string& path, int error) {
  return base::NewError(Format("%s %s: %s", operation, path, std::strerror(error)));
}

}  // namespace

std::shared_ptr<Transport> NewCurlTransport() { return std::make_shared<CurlTransport>(); }

void SetTransport(std::shared_ptr<Transport> transport) {
  std::lock_guard<std::mutex> lock(stateMutex);
  currentTransport = std::move(transport);
}

void SetOptions(const Options& options) {
  std::lock_guard<std::mutex> lock(stateMutex);
  currentOptions = options;
}

Options CurrentOptions() {
  std::lock_guard<std::mutex> lock(stateMutex);
  return currentOptions;
}

base::Result<std::string> GetBody(const std::string& url) {
  std::string body;
  Options options = CurrentOptions();
  // The smaller cap wins: the default of 512 MiB drops to 16 MiB here, while a configured 1000
  // bytes stays 1000.
  options.MaxBodyBytes = std::min(options.MaxBodyBytes, MaxTextBodyBytes);
  auto status = transport()->Get(url, options, [&](long code, std::string_view piece) {
    if (code != 200) return false;
    body.append(piece);
    return true;
  });
  // Checked before the error, because a 404 with a body makes the sink refuse and Get fail. A 404
  // without a body never reaches the sink and succeeds in Get, so this line catches that too.
  // Status 0 means no answer and is left to the next line.
  if (status.value != 0 && status.value != 200) return statusError(url, status.value);
  if (!status.ok()) return status.err;
  return body;
}

ErrorPtr DownloadFile(const std::string& url, const std::string& filePath) {
  // The body goes to a file beside the target that replaces it only once
  // whole, so neither a failed request nor a wrong status leaves a partial
  // file or spoils an earlier one.
  const std::string part = filePath + ".part";
  int fd = -1;
  ErrorPtr writeFailure;
  // Opens the part file on the first call and does nothing once it is open. Waiting for a piece
  // with status 200 means a failed request creates no file. O_TRUNC drops remains of an earlier
  // run, and O_NOFOLLOW refuses a symbolic link at that name.
  auto openPart = [&]() {
    if (fd >= 0) return true;
    fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) writeFailure = fileError("open", part, errno);
    return fd >= 0;
  };
  auto status = transport()->Get(url, CurrentOptions(), [&](long code, std::string_view piece) {
    if (code != 200 || !openPart()) return false;
    // write may take only part of the piece: if 4 of 10 bytes are written, the loop goes on with
    // the other 6.
    while (!piece.empty()) {
      ssize_t n = ::write(fd, piece.data(), piece.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        writeFailure = fileError("write", part, errno);
        return false;
      }
      piece.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  });
  // A local failure goes first: it made the sink stop the request, so the error from Get would
  // only say that the answer was not read.
  ErrorPtr err = writeFailure;
  if (err == nullptr && status.value != 0 && status.value != 200) err = statusError(url, status.value);
  if (err == nullptr) err = status.err;
  // An empty body with status 200 sends no piece.
  if (err == nullptr && !openPart()) err = writeFailure;
  // Closed before the rename because close can still report a failed write, and the target must
  // not be replaced then.
  if (fd >= 0 && ::close(fd) != 0)
    err = model::errors::NewCompoundErrorIfNecessary(err, fileError("close", part, errno));
  if (err == nullptr && ::rename(part.c_str(), filePath.c_str()) != 0) err = fileError("rename", part, errno);
  // fd keeps its value after close and here means that this call opened the part file. One that
  // could not be opened is left alone.
  if (err != nullptr && fd >= 0) ::unlink(part.c_str());
  return err;
}

}  // namespace quillmark::http::client
