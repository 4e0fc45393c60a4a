// The process-wide logger: level, formatter, output, and its start-up state.
#include "log/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <ostream>

#include "base/json_writer.h"
#include "base/time.h"

namespace quillmark::log {
namespace {

// Turns messages into formatted records and hands them to one replaceable output, all through a
// single process-wide Logger. Write checks the level, escapes the message and stamps the time,
// then formats and outputs under the mutex, so that records from several threads come out one
// after another. The level is atomic and read without that mutex; the formatter, the output and
// the log file descriptor change only under it. OpenLogFile and CloseLogFile swap the output
// together with the descriptor, and Reset returns to JSON on standard error.
void writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n > 0) {
      // A write may take only part of the data: of 10 bytes with 4 taken, the other 6 go round
      // again.
      data.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // nowhere left to report to
    }
  }
}

void writeStderr(std::string_view data) { writeAll(STDERR_FILENO, data); }

struct Logger {
  std::atomic<int> level{static_cast<int>(Level::Info)};
  std::mutex mutex;  // guards formatter and output, and serialises writing
  std::shared_ptr<const Formatter> formatter;
  Output output;
  int file = -1;  // the log file of OpenLogFile, guarded by mutex

  Logger() {
    Reset();
    // Replaces the initial Info. Reset leaves the level alone, so the environment decides it only
    // here, at construction.
    level = static_cast<int>(StartupLevel(std::getenv("QUILLMARK_LOG_DEBUG"), std::getenv("QUILLMARK_LOG_VERBOSE")));
  }
  void Reset() {
    std::lock_guard lock(mutex);
    if (file >= 0) ::close(file);
    file = -1;
    formatter = std::make_shared<JSONFormatter>();
    output = writeStderr;
  }
};

// Built on the first call, so a logging call from another file's static initialiser finds it ready
// too.
Logger& logger() {
  static Logger instance;
  return instance;
}

// Set up when the program loads, before main, so that the level follows the
// environment the process was started with.
[[maybe_unused]] const bool loaded = (logger(), true);

bool flagOn(const char* value) {
  if (value == nullptr || *value == '\0') return false;
  std::string lower(value);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower != "0" && lower != "false";
}

// Go's RFC 3339 form of a time in the local zone, at second precision.
std::string rfc3339(std::chrono::system_clock::time_point time) {
  std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  ::localtime_r(&t, &local);
  return base::FormatRFC3339(base::Time{static_cast<int64_t>(t), 0, static_cast<int32_t>(local.tm_gmtoff)});
}

}  // namespace

std::string JSONFormatter::Format(const Entry& entry) const {
  base::JsonWriter writer;
  writer.BeginObject();
  writer.Key("level").String(LevelName(entry.level));
  writer.Key("msg").String(entry.message);
  writer.Key("time").String(rfc3339(entry.time));
  writer.EndObject();
  return writer.str() + "\n";
}

std::string PlainTextFormatter::Format(const Entry& entry) const { return entry.message + "\n"; }

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::Error: return "error";
    case Level::Warning: return "warning";
    case Level::Info: return "info";
    case Level::Debug: return "debug";
  }
  return "unknown";
}

Level StartupLevel(const char* debug_value, const char* verbose_value) {
  if (flagOn(debug_value)) return Level::Debug;
  if (flagOn(verbose_value)) return Level::Info;
  return Level::Warning;
}

void SetLevel(Level level) { logger().level = static_cast<int>(level); }
Level GetLevel() { return static_cast<Level>(logger().level.load()); }
void LevelDebug() { SetLevel(Level::Debug); }
void LevelInfo() { SetLevel(Level::Info); }
void LevelWarn() { SetLevel(Level::Warning); }
void LevelError() { SetLevel(Level::Error); }
bool IsLevelDebug() { return GetLevel() == Level::Debug; }
// A lower number is more severe: at Warning (1), Error passes as 0 <= 1 and Info fails as 2 <= 1.
bool IsEnabled(Level level) { return static_cast<int>(level) <= logger().level.load(); }

void SetFormatter(std::shared_ptr<const Formatter> formatter) {
  if (formatter == nullptr) return;
  Logger& l = logger();
  std::lock_guard lock(l.mutex);
  l.formatter = std::move(formatter);
}

void SetOutput(Output output) {
  // An empty function would throw when Write calls it.
  if (!output) return;
  Logger& l = logger();
  std::lock_guard lock(l.mutex);
  l.output = std::move(output);
}

void SetOutput(std::ostream& stream) {
  SetOutput([&stream](std::string_view data) {
    stream.write(data.data(), static_cast<std::streamsize>(data.size()));
    stream.flush();
  });
}

void Reset() { logger().Reset(); }

base::ErrorPtr OpenLogFile(const std::string& path) {
  // Opened before any logger state changes, so a failure leaves the previous output in use.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return base::NewError("open " + path + ": " + std::strerror(errno));
  Logger& l = logger();
  std::lock_guard lock(l.mutex);
  // The old descriptor closes and the output changes under one lock, so no Write can use the
  // closed descriptor in between.
  if (l.file >= 0) ::close(l.file);
  l.file = fd;
  l.output = [fd](std::string_view data) { writeAll(fd, data); };
  return nullptr;
}

base::ErrorPtr CloseLogFile() {
  Logger& l = logger();
  std::lock_guard lock(l.mutex);
  if (l.file < 0) return nullptr;
  int fd = l.file;
  // Detached before closing, so even after a failed close no output points at the descriptor.
  l.file = -1;
  l.output = [](std::string_view) {};
  if (::close(fd) != 0) return base::NewError(std::string("close log file: ") + std::strerror(errno));
  return nullptr;
}

std::string Escape(std::string_view text, bool lineBreaks) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool layout = (c == '\n' || c == '\t') && !lineBreaks;
    // Bytes from 0x80 up pass, which keeps UTF-8 text whole. ESC, 0x1b, splits into 1 and 11 and
    // becomes \x1b.
    if ((byte >= 0x20 && byte != 0x7f) || layout) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out;
}

void Write(Level level, std::string message, bool escape) {
  Logger& l = logger();
  if (!IsEnabled(level)) return;
  Entry entry{level, escape ? Escape(message) : std::move(message), std::chrono::system_clock::now()};
  // Held through the output call, and the mutex is not recursive: an output must not itself log or
  // exchange the output.
  std::lock_guard lock(l.mutex);
  l.output(l.formatter->Format(entry));
}

std::string Sprint(std::initializer_list<base::FormatArg> args) {
  std::string out;
  bool previous_is_string = true;
  bool first = true;
  for (const base::FormatArg& arg : args) {
    bool is_string = arg.kind() == base::FormatArg::Kind::String;
    // The operands 1, 2, "b" give "1 2b": only the pair without a text gets a space.
    if (!first && !is_string && !previous_is_string) out += ' ';
    out += base::Sprintf("%v", {arg});
    previous_is_string = is_string;
    first = false;
  }
  return out;
}

}  // namespace quillmark::log
