// Go-compatible durations (time.Duration's text form) and RFC 3339 time stamps.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/format.h"
#include "base/result.h"

namespace quillmark::base {

// Go's Duration.String: "1h2m3.5s", "1.5ms", "-2µs", "0s".
[[nodiscard]] std::string FormatDuration(Duration d);

// Go's time.ParseDuration: a signed sequence of decimal numbers with units
// "ns", "us" (or "µs"), "ms", "s", "m", "h", e.g. "-1.5h", "2h45m". Errors carry
// Go's texts ("time: invalid duration \"x\"", "time: missing unit in duration …",
// "time: unknown unit \"d\" in duration …").
[[nodiscard]] Result<Duration> ParseDuration(std::string_view s);

// An instant (seconds since the Unix epoch plus nanoseconds, 0..999999999)
// with the zone offset it is shown in (offset 0 is UTC, shown as "Z").
struct Time {
  int64_t unix_seconds = 0;
  int32_t nanoseconds = 0;
  int32_t offset_seconds = 0;

  friend bool operator==(const Time&, const Time&) = default;
};

// Go's t.Format(time.RFC3339) ("2006-01-02T15:04:05Z07:00"), or with nano
// time.RFC3339Nano, which adds the fraction of the second without trailing zeros.
[[nodiscard]] std::string FormatRFC3339(const Time& t, bool nano = false);

// Go's time.Parse(time.RFC3339 or RFC3339Nano, s): an optional fraction of
// the second ("." or ","; RFC3339 reads any number of digits and keeps nine,
// RFC3339Nano reads at most nine), then "Z" or an offset "+hh:mm" (offset 0
// is UTC). Errors carry Go's "parsing time …" texts naming the layout.
[[nodiscard]] Result<Time> ParseRFC3339(std::string_view s, bool nano = false);

}  // namespace quillmark::base
