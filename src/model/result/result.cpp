// Printing the result of a run.
#include "model/result/result.h"

#include <algorithm>
#include <ostream>

#include "base/format.h"
#include "base/json_writer.h"
#include "encoding/encoding.h"
#include "model/analyze.h"
#include "model/project.h"
#include "model/projecttest.h"
#include "model/symbol.h"

namespace quillmark::model::result {
namespace {

// A stable sort, so that records that compare equal keep their order and the
// output does not depend on the sort's implementation.
template <class T>
void sortList(std::optional<std::vector<std::shared_ptr<T>>>& list) {
  if (list.has_value()) std::stable_sort(list->begin(), list->end(), ByOrder<T>());
}

base::ErrorPtr writeError(std::ostream& out) {
  return out.good() ? nullptr : base::NewError("cannot write results");
}

}  // namespace

const std::vector<Encoding>& Encodings() {
  static const std::vector<Encoding> encodings = {EncodingGo, EncodingJSON, EncodingNone};
  return encodings;
}

base::ErrorPtr PrintResults(std::ostream& out, const Encoding& encoding, model::Result& result) {
  sortList(result.Files);
  sortList(result.Symbols);
  sortList(result.Tests);
  sortList(result.TestResults);
  sortList(result.Problems);

  if (encoding == EncodingGo) {
    out << base::PrettyFormat(result.ToPretty()) << "\n";
    out.flush();
    return writeError(out);
  }
  if (encoding == EncodingJSON) {
    base::Result<const encoding::Encoding*> json = encoding::NewEncodingByType(encoding::TypeJSON);
    if (!json.ok()) return json.err;
    if (json.value == nullptr) return encoding::ErrUnsupportedEncoding;
    // The JSON encoding writes one compact value with HTML characters
    // escaped and a line feed; the result's records write exactly that form
    // through the one JSON writer, so they are not turned into a value tree
    // first.
    base::JsonWriter writer;
    result.WriteJson(writer);
    out << writer.str() << "\n";
    out.flush();
    return writeError(out);
  }
  return nullptr;
}

}  // namespace quillmark::model::result
