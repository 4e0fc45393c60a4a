// A process-wide request to stop: set when the user interrupts the program
// (SIGINT, SIGTERM, SIGHUP) or when the language server's client goes away.
// Long-running work polls ShutdownRequested() (engine workers before each
// path, the driver before writing files) and child-process runners kill their
// children through the registered callbacks.
#pragma once

#include <functional>

#include "base/error.h"

namespace quillmark::base {

// What long work returns when it ends early because a stop was requested.
inline const ErrorPtr ErrStopped = NewError("stopped on request");

// Marks the process as stopping and wakes the watcher thread that runs the
// callbacks. Async-signal-safe (only an atomic store and a write(2)), so
// signal handlers may call it; idempotent.
void RequestShutdown() noexcept;

// True once RequestShutdown was called.
[[nodiscard]] bool ShutdownRequested() noexcept;

// Runs `callback` once shutdown is requested, on the watcher thread (never in
// a signal handler); at once on the calling thread when it already was.
// Returns an id for RemoveShutdownCallback. Callbacks must be quick and must
// not call AddShutdownCallback or RemoveShutdownCallback.
int AddShutdownCallback(std::function<void()> callback);

// Forgets a callback; after it returns the callback is not running and will
// not run. Unknown ids are ignored.
void RemoveShutdownCallback(int id);

// For tests only: clears the request so that a later test starts afresh.
void ResetShutdownForTesting();

}  // namespace quillmark::base
