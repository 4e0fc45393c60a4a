// The engine workers of a run: how many CPUs the process may use (affinity
// mask and cgroup CPU quota) and the pool of threads that explores functions.
#pragma once

#include <cstddef>
#include <functional>

namespace quillmark::cmd::quillmark_local::generate {

// The workers for jobs: asked, or one per usable CPU when asked is 0; never
// more than the jobs, at least 1.
[[nodiscard]] unsigned WorkerCount(unsigned asked, size_t jobs);

// Runs job(i) for every i below count on up to workers threads, each with a
// stack sized for the nesting limit of trees (also a single worker: the
// calling thread's stack follows the process's limit). An exception of a job
// is raised again on the calling thread (the first in index order), once all
// threads have ended.
void ParallelFor(size_t count, unsigned workers, const std::function<void(size_t)>& job);

}  // namespace quillmark::cmd::quillmark_local::generate
