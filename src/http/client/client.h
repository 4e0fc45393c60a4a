// Plain HTTP GET requests (through libcurl) with time-outs and a cap on the
// body, behind a small interface that tests can replace.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/format.h"
#include "base/result.h"

namespace quillmark::http::client {

// Limits of every request. A peer that accepts no connection, or sends its
// answer too slowly, or too much of it, fails the request instead of holding
// the run.
struct Options {
  base::Duration ConnectTimeout = std::chrono::seconds(30);
  base::Duration TotalTimeout = std::chrono::minutes(10);
  int64_t MaxBodyBytes = int64_t{512} << 20;
};

// The body of an answer whose status is not 200; the error text names the
// status and the URL.
inline const base::ErrorPtr ErrUnexpectedStatus = base::NewError("unexpected HTTP status");
// The body exceeds Options::MaxBodyBytes.
inline const base::ErrorPtr ErrBodyTooLarge = base::NewError("HTTP response body is too large");

// Receives the status and then the body piece by piece (status 0 never
// reaches it); returning false ends the request, which then fails.
using BodySink = std::function<bool(long status, std::string_view piece)>;

// One way of sending GET requests.
class Transport {
 public:
  virtual ~Transport() = default;
  // Sends one GET for url (redirects followed, http and https only) and
  // hands the answer to sink. Returns the final status; a failed request
  // (no connection, a time-out, the cap, a stop by the sink) is an error.
  [[nodiscard]] virtual base::Result<long> Get(const std::string& url, const Options& options,
                                               const BodySink& sink) = 0;
};

// The libcurl transport.
[[nodiscard]] std::shared_ptr<Transport> NewCurlTransport();

// The transport and limits that GetBody and DownloadFile use: libcurl and
// the defaults of Options until replaced. Safe to call from several threads.
void SetTransport(std::shared_ptr<Transport> transport);
void SetOptions(const Options& options);
[[nodiscard]] Options CurrentOptions();

// The most bytes GetBody keeps in memory, whatever Options::MaxBodyBytes.
inline constexpr int64_t MaxTextBodyBytes = int64_t{16} << 20;

// The body of url, for small documents (at most MaxTextBodyBytes); only an
// answer with status 200 counts (any other is an error wrapping
// ErrUnexpectedStatus).
[[nodiscard]] base::Result<std::string> GetBody(const std::string& url);

// Writes the body of url into filePath (created or truncated, mode 0666
// before the umask; its folder must exist). Only an answer with status 200
// counts: with any other status no file is made. A request that fails after
// the file was begun removes it again, so a file at filePath is always a
// whole body.
[[nodiscard]] base::ErrorPtr DownloadFile(const std::string& url, const std::string& filePath);

}  // namespace quillmark::http::client
