// Printing the result of a run in the output encoding chosen on the command
// line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/error.h"
#include "model/result.h"

namespace quillmark::model::result {

// The name of an output encoding: "go", "json" or "none".
using Encoding = std::string;

inline const Encoding EncodingGo = "go";
inline const Encoding EncodingJSON = "json";
inline const Encoding EncodingNone = "none";

// The encodings in the order the help lists them.
[[nodiscard]] const std::vector<Encoding>& Encodings();

// Sorts the result's lists in place, each by its record order, for every
// encoding; then writes to out: "go" the result in the lazy source-like form
// and a line feed, "json" the result's JSON form through the registered JSON
// encoding (ErrUnsupportedEncoding when none is registered), anything else
// nothing. Write errors are returned. The caller decides the stream, so
// standard output can carry nothing but the result.
[[nodiscard]] base::ErrorPtr PrintResults(std::ostream& out, const Encoding& encoding, model::Result& result);

}  // namespace quillmark::model::result
