// The record of one fetched dependency library and the result of a fetch.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "base/pretty.h"

namespace quillmark::language::java::build::dependency {

// One fetched library; both paths are relative to the cache directory.
struct Location : public base::Printable {
  Location() = default;
  Location(std::string binaryPath, std::string sourcePath)
      : BinaryPath(std::move(binaryPath)), SourcePath(std::move(sourcePath)) {}
  // The compiled form: an archive or a class folder.
  std::string BinaryPath;
  // The folder of the library's Java sources; empty when none could be had
  // (the loader skips such a library).
  std::string SourcePath;

  bool operator==(const Location& other) const {
    return BinaryPath == other.BinaryPath && SourcePath == other.SourcePath;
  }
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

// What a fetch returns: the libraries, the failures of single libraries that
// did not stop the rest, and the failure of the whole fetch (when Err is set
// the other two are not to be used).
struct FetchResult {
  std::vector<Location> Locations;
  std::vector<base::ErrorPtr> Problems;
  base::ErrorPtr Err;
};

}  // namespace quillmark::language::java::build::dependency
