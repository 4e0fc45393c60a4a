// The optional trace of an exploration: one JSON line per path event in the
// file that QUILLMARK_LOG_TRACE names, for offline study of how a function
// was explored. The engine reports events through the Log* hooks of its
// record (tracelog.cpp), which also keep the function's path metrics.
//
// The file holds constraints and test data, so it is only written while
// sensitive information is not hidden. It is appended to, never emptied, so
// the traces of every function of a run stay; it and the folders made for it
// are private to the user (0600 / 0700) and a symbolic link in its place is
// refused rather than followed.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "base/error.h"
#include "model/ast/node.h"
#include "model/projecttest.h"

namespace quillmark::symbolicexecution {

class Path;

class TraceLog {
 public:
  TraceLog() = default;
  ~TraceLog();
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  // Appends to the file at path (made with missing folders when needed); an
  // error, when the file cannot be opened, leaves the log off.
  [[nodiscard]] base::ErrorPtr Open(const std::string& path);
  [[nodiscard]] bool IsOn() const { return fd_ >= 0; }

  void PathOpened(const Path& path, const Path& parent);
  void PathScheduled(const Path& path);
  // path may be null: the scheduler had nothing left.
  void PathObtained(const Path* path);
  void PathAdvanced(const Path& path, const model::ast::NodePtr& node);
  void PathConstrained(const Path& path, const model::ast::NodePtr& node);
  void PathClosed(const Path& path, const std::string& reason);
  void PathClosedTest(const Path& path, const std::string& reason, const model::ProjectTest& test);
  void SolverCall(const Path& path, std::chrono::nanoseconds duration);

  // Closes the file and switches the log off; later events write nothing and
  // a second Close returns no error.
  [[nodiscard]] base::ErrorPtr Close();

 private:
  // kind, the path's identity and the data object's members (empty: no
  // "data" key) as one line.
  void log(const char* kind, const Path* path, const std::string& dataMembers);

  int fd_ = -1;
};

// The trace log of one analysed function: on when QUILLMARK_LOG_TRACE names a
// file and sensitive information is not hidden, off otherwise. Failures to
// open are logged and leave it off.
[[nodiscard]] std::shared_ptr<TraceLog> NewTraceLog(bool hideSensitiveInformation);

// The identity of a path in trace entries: its record's address in lower-case
// hexadecimal, "0" for none.
[[nodiscard]] std::string tracePathIdentity(const Path* path);

// Debugging dump of a solver query while SMT_OUTPUT is set and sensitive
// information is not hidden: the query goes to "<counter>-<name>.smt2" in a
// folder this process made for itself (mkdtemp) below ROOT_DIR/SMT_OUTPUT_DIR
// (default "smt"), with "last" linking to the newest file. Nothing existing is
// ever deleted. A file failure raises as a broken invariant.
void writeFormula(const std::string& formula, const std::string& name, bool hideSensitiveInformation);
// Whether the dump is requested (SMT_OUTPUT set) and allowed.
[[nodiscard]] bool formulaDumpEnabled(bool hideSensitiveInformation);

}  // namespace quillmark::symbolicexecution
