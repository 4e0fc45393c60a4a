// The bounds of the exploration of one analysed function. The engine's error
// values live with every other named cause in model/errors/vocabulary.h.
#pragma once

#include <cstdint>

namespace quillmark::symbolicexecution {

// Iterations allowed in the innermost open loop of a path: the loop handling
// refuses the iteration past it.
inline int64_t ExecutionMaxLoopDepth = 30;
// Iterations allowed in a loop of a class's static initialisation: it has no
// inputs, so its loops are bounded by the program itself (a table filled
// from a text of 64 characters), and the time-out bounds the rest.
inline constexpr int64_t InitializationMaxLoopDepth = 1000;
// The stash key a path holds while it runs the static initializers that
// precede the analysed function's body.
inline constexpr const char* StashRunningStaticInitializers = "runningStaticInitializers";
// Activations of one function on a path: the call that would make this many
// is refused.
inline int64_t ExecutionMaxRecursionDepth = 30;
// Exploration time per analysed function when the configuration gives none.
inline uint64_t ExecutionTimeoutInSeconds = 600;

// The exploration time of a function for the configured test-generation
// time-out in seconds (0: none configured).
[[nodiscard]] inline uint64_t ExecutionTimeout(uint64_t configuredSeconds) {
  return configuredSeconds == 0 ? ExecutionTimeoutInSeconds : configuredSeconds;
}

}  // namespace quillmark::symbolicexecution
