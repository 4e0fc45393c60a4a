// Golden files of the tests: the text a test produces is compared with a file
// under its folder's testdata. With QUILLMARK_UPDATE_GOLDEN=1 in the
// environment the file is rewritten instead (review the diff before
// committing it).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quillmark::base::testing {

[[nodiscard]] inline bool UpdatingGoldenFiles() {
  const char* update = std::getenv("QUILLMARK_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

// Compares got with the file at path (relative to the test's working
// directory, its source folder), or rewrites the file while updating.
inline void ExpectGolden(const std::string& path, const std::string& got) {
  if (UpdatingGoldenFiles()) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden file " << path;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(got, want.str()) << "golden file " << path;
}

}  // namespace quillmark::base::testing
