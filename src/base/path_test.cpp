/*
 * Runs tables of paths through CleanPath and IsInside. A mismatch reports its input and the loop
 * goes on, so one run shows the other failures too.
 */
#include "base/path.h"

#include <gtest/gtest.h>

namespace quillmark::base {
namespace {

// Go's own path.Clean cases.
TEST(Path, CleanAsGoDoes) {
  // The longest case shows the rules together: in "abc/def/../../../ghi/jkl/../../../mno" two ".."
  // remove "def" and "abc", the third stays, "ghi" and "jkl" are removed in turn, and one more
  // ".." stays, giving "../../mno".
  const std::pair<const char*, const char*> cases[] = {
      {"", "."},
      {"abc", "abc"},
      {"abc/def", "abc/def"},
      {".", "."},
      {"..", ".."},
      {"../..", "../.."},
      {"../../abc", "../../abc"},
      {"/abc", "/abc"},
      {"/", "/"},
      {"abc/", "abc"},
      {"../", ".."},
      {"/abc/", "/abc"},
      {"abc//def//ghi", "abc/def/ghi"},
      {"//abc", "/abc"},
      {"///abc", "/abc"},
      {"abc/./def", "abc/def"},
      {"/./abc/def", "/abc/def"},
      {"abc/.", "abc"},
      {"abc/def/ghi/../jkl", "abc/def/jkl"},
      {"abc/def/../..", "."},
      {"/abc/def/../..", "/"},
      {"abc/def/../../..", ".."},
      {"/abc/def/../../..", "/"},
      {"abc/def/../../../ghi/jkl/../../../mno", "../../mno"},
      {"abc//./../def", "def"},
      {"abc/../../././../def", "../../def"},
      {"/ws/../etc/x.go", "/etc/x.go"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(CleanPath(in), want) << in;
}

TEST(Path, IsInside) {
  struct Case {
    const char* folder;
    const char* path;
    bool inside;
  };
  // The pairs cover different spellings of the same folder, a sibling that shares a text prefix,
  // paths that climb out with "..", and mixes of absolute and relative paths. An empty folder
  // counts as ".", so "a" is inside it.
  const Case cases[] = {
      {"/a/b", "/a/b", true},
      {"/a/b", "/a/b/c", true},
      {"/a/b/", "/a/b", true},
      {"/a/b", "/a/b/", true},
      {"/a/b/", "/a/b/c/", true},
      {"/a//b", "/a/b/c", true},
      {"/a/b", "/a/bc", false},
      {"/a/b", "/a", false},
      {"/a/b", "/a/b/../c", false},
      {"/a/b", "/a/b/../../etc/passwd", false},
      {"/a/b/c/..", "/a/b/x", true},
      {"/a/b", "/a/b/./c", true},
      {"/", "/", true},
      {"/", "/etc", true},
      {"/", "etc", false},
      {"/a", "a/b", false},
      {"a", "a/b", true},
      {".", "a/b", true},
      {".", "..", false},
      {".", "../a", false},
      {".", "/a", false},
      {"", "a", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInside(c.folder, c.path), c.inside) << c.folder << " " << c.path;
}

}  // namespace
}  // namespace quillmark::base
