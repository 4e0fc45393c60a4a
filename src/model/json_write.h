// Writing records that hold other records: an absent record is written as null.
#pragma once

#include <string_view>

#include "base/json_writer.h"

namespace quillmark::model {

// The record's JSON form, or null when p is absent (p: any pointer to a
// record with WriteJson).
template <class P>
void WriteOptionalRecord(base::JsonWriter& w, const P& p) {
  if (p != nullptr) {
    p->WriteJson(w);
  } else {
    w.Null();
  }
}

// The member key with the record's JSON form or null.
template <class P>
void WriteOptionalRecord(base::JsonWriter& w, std::string_view key, const P& p) {
  w.Key(key);
  WriteOptionalRecord(w, p);
}

}  // namespace quillmark::model
