// The one nesting limit of program-model trees.
//
// Every tree service honours it: the JSON and binary readers refuse deeper
// input, and the writers, walks, comparisons and prints refuse (or never
// recurse past) deeper trees. So whatever can be written can be read back,
// and no service overflows the stack on a crafted or generated tree: the
// limit is low enough that kMaxNodeDepth levels of any of these services fit
// an 8 MiB thread stack, also in the AddressSanitizer build (depth_test.cpp
// checks this on a std::thread).
//
// What a service does with a deeper tree depends on what its callers can
// handle:
// * Walk, MarshalJSON / WriteNodeJSON and the readers return an error
//   (ErrMaxNodeDepthExceeded, or the reader's own error);
// * Compare, String and ToBinaryValue cannot return one and raise it as a
//   broken invariant (an InternalError of ErrMaxNodeDepthExceeded);
// * ToPretty, which builds error data while an error is being printed, puts
//   the text of ErrMaxNodeDepthExceeded in place of the nodes past the limit.
//
// Walk and the writers count levels exactly: a tree of kMaxNodeDepth levels
// (the root at depth 0, its deepest node at kMaxNodeDepth-1) passes, one level
// more fails, as in the readers. Compare and String recurse through the
// kinds' own overrides, so they count the levels below the node they were
// started on (DepthGuard, per thread and per service): a tree of
// kMaxNodeDepth levels passes, and every tree of more than kMaxNodeDepth+1
// levels fails.
#pragma once

namespace quillmark::model::ast {

inline constexpr int kMaxNodeDepth = 2000;

// Counts, per thread, how many levels deep one recursive service is. A
// service tags its guard with a type of its own, so that services nested in
// one another (a walk whose visitor compares nodes) count apart.
template <class Service>
class DepthGuard {
 public:
  DepthGuard() : depth_(++current()) {}
  ~DepthGuard() { --current(); }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

  // Whether this level is past the limit.
  [[nodiscard]] bool Exceeded() const { return depth_ > kMaxNodeDepth; }

 private:
  static int& current() {
    thread_local int depth = 0;
    return depth;
  }
  int depth_;
};

}  // namespace quillmark::model::ast
