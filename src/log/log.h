// The process-wide levelled logger every module writes to.
//
// When the program loads, records are JSON objects on standard error and the
// level comes from QUILLMARK_LOG_DEBUG / QUILLMARK_LOG_VERBOSE (warning when
// neither is on); the root command later switches to plain message lines.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/format.h"

namespace quillmark::log {

// Levels from the most to the least severe. A record is written when its level
// is at least as severe as the logger's.
enum class Level { Error = 0, Warning = 1, Info = 2, Debug = 3 };

// One log record.
struct Entry {
  Level level = Level::Info;
  std::string message;
  std::chrono::system_clock::time_point time;
};

// Turns a record into the bytes written to the output.
class Formatter {
 public:
  virtual ~Formatter() = default;
  [[nodiscard]] virtual std::string Format(const Entry& entry) const = 0;
};

// One JSON object per record: {"level":…,"msg":…,"time":…} and a line feed;
// the time in RFC 3339 (local time, seconds).
class JSONFormatter final : public Formatter {
 public:
  [[nodiscard]] std::string Format(const Entry& entry) const override;
};

// The message text followed by one line feed; level and time are not written.
class PlainTextFormatter final : public Formatter {
 public:
  [[nodiscard]] std::string Format(const Entry& entry) const override;
};

// Receives each formatted record, one call per record.
using Output = std::function<void(std::string_view)>;

// While true, solver queries and answers and internal details are kept out of
// log lines and problem texts. False when the program loads.
inline std::atomic<bool> HideSensitiveInformation{false};

// The level name as records show it: "error", "warning", "info", "debug".
[[nodiscard]] std::string_view LevelName(Level level);

// The start-up level from the values of QUILLMARK_LOG_DEBUG and
// QUILLMARK_LOG_VERBOSE (null when unset): debug when the first is on, else
// info when the second is on, else warning. A value is on unless it is empty,
// "0" or "false" (in any letter case); nothing is trimmed.
[[nodiscard]] Level StartupLevel(const char* debug_value, const char* verbose_value);

// Sets the logger's level / reads it.
void SetLevel(Level level);
[[nodiscard]] Level GetLevel();
void LevelDebug();
void LevelInfo();
void LevelWarn();
void LevelError();
// True while the level is debug.
[[nodiscard]] bool IsLevelDebug();
// Whether a record of this level is written at the current level.
[[nodiscard]] bool IsEnabled(Level level);

// Exchanges the formatter (never null; null is ignored).
void SetFormatter(std::shared_ptr<const Formatter> formatter);
// Exchanges the output. The stream form keeps a reference: the stream must
// outlive its use by the logger.
void SetOutput(Output output);
void SetOutput(std::ostream& stream);
// JSON formatter, output standard error. The level stays.
void Reset();

// Sends all further records to the file at path, created when missing with
// mode 0600 (a log may hold paths and source names of the analysed project,
// so it is the user's alone) and emptied when present. An existing file keeps
// its mode. The error is the operating system's, with the path.
[[nodiscard]] base::ErrorPtr OpenLogFile(const std::string& path);
// Closes the file OpenLogFile opened; records written afterwards are dropped.
// No error and nothing done when no file is open.
[[nodiscard]] base::ErrorPtr CloseLogFile();

// Text as the log writes it: control characters (C0 and DEL) as \xNN, so
// that nothing a record quotes (a file name, a solver's answer) can steer
// the terminal or overwrite a line. Line feeds and tabs, which messages use
// for their layout, stay unless lineBreaks is set (for a value that must stay
// on its line, such as a file name at the start of a line).
[[nodiscard]] std::string Escape(std::string_view text, bool lineBreaks = false);

// Writes one record with the given message, escaped, when the level passes.
// Only the program's own text, such as a coloured notice, is written with
// escape false.
void Write(Level level, std::string message, bool escape = true);

// Go's Sprint: the values' default forms, with a space between two operands
// when neither is a text.
[[nodiscard]] std::string Sprint(std::initializer_list<base::FormatArg> args);

// printf-style messages (Go's verbs, see base::Format).
template <class... Args>
void Errorf(std::string_view format, const Args&... args) {
  if (IsEnabled(Level::Error)) Write(Level::Error, base::Format(format, args...));
}
template <class... Args>
void Infof(std::string_view format, const Args&... args) {
  if (IsEnabled(Level::Info)) Write(Level::Info, base::Format(format, args...));
}
template <class... Args>
void Debugf(std::string_view format, const Args&... args) {
  if (IsEnabled(Level::Debug)) Write(Level::Debug, base::Format(format, args...));
}

// Messages made of the given values (Sprint).
template <class... Args>
void Error(const Args&... args) {
  if (IsEnabled(Level::Error)) Write(Level::Error, Sprint({base::FormatArg(args)...}));
}
template <class... Args>
void Info(const Args&... args) {
  if (IsEnabled(Level::Info)) Write(Level::Info, Sprint({base::FormatArg(args)...}));
}
template <class... Args>
void Debug(const Args&... args) {
  if (IsEnabled(Level::Debug)) Write(Level::Debug, Sprint({base::FormatArg(args)...}));
}

}  // namespace quillmark::log
