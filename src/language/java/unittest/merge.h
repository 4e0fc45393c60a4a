// Merging a fresh rendering of a generated JUnit class into the class on
// disk, so that a run that explored only some methods (a filter, a time-out)
// keeps the tests of the others.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "language/adapter.h"

namespace quillmark::language::java::unittest {

// The tested method's part of its test methods' names: the simple name the
// writer puts before each test's number (an enum's "@@" marker dropped).
[[nodiscard]] std::string TestMethodPrefix(const model::Symbol& symbol);

// One tested method in a merge, by the prefix of its test methods.
struct ClassMergeOwner {
  std::string prefix;
  MergeAction action = MergeAction::Replace;
};

// The test methods of the class in existing that belong to an owner (a name
// of its prefix followed by the test's number, the longest prefix winning)
// go when the owner's tests are replaced, and stay when they are kept; those
// of no owner go unless keepUnowned. Fresh test methods of owners whose
// earlier tests stay are not taken; the others are added at the end of the
// class, and the fresh imports the class lacks after its imports. Overloads
// share a prefix: their owners count as one, replaced only when all of them
// are. Other members of the class stay as they are. A text the scanner
// cannot take apart (no class, unbalanced braces) fails the merge.
[[nodiscard]] base::Result<MergeResult> MergeTestClass(const std::string& existing, const std::string& fresh,
                                                       const std::vector<ClassMergeOwner>& owners, bool keepUnowned);

}  // namespace quillmark::language::java::unittest
