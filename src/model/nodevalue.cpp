// Embedding of nodes in record output.
#include "model/nodevalue.h"

#include "model/ast/json.h"
#include "model/errors/errors.h"

namespace quillmark::model {

void WriteNodeJson(base::JsonWriter& w, const ast::NodePtr& node) {
  if (base::ErrorPtr err = ast::WriteNodeJSON(w, node)) base::Raise(errors::NewInternalError(err, node));
}

}  // namespace quillmark::model
