/*
 * Shows a fetched library as a named record of its two paths, with an empty SourcePath printed
 * like any other text.
 */
#include "language/java/build/dependency/location.h"

namespace quillmark::language::java::build::dependency {

base::PrettyValue Location::ToPretty() const {
  return base::PrettyValue::Record("dependency.Location", {{"BinaryPath", base::PrettyValue::String(BinaryPath)},
                                                           {"SourcePath", base::PrettyValue::String(SourcePath)}});
}

}  // namespace quillmark::language::java::build::dependency
