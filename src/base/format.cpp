#include "base/format.h"

namespace quillmark::base {

// TEMPORARY: substitutes arguments in order for any verb; replaced by the full
// Go-compatible implementation.
std::string Sprintf(std::string_view format, std::initializer_list<FormatArg> args) {
  std::string out;
  auto it = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    ++i;
    if (format[i] == '%') {
      out += '%';
      continue;
    }
    if (it == args.end()) {
      out += "%!(MISSING)";
      continue;
    }
    switch (it->kind()) {
      case FormatArg::Kind::Int: out += std::to_string(it->int_value()); break;
      case FormatArg::Kind::Uint: out += std::to_string(it->uint_value()); break;
      case FormatArg::Kind::Float: out += std::to_string(it->float_value()); break;
      case FormatArg::Kind::Bool: out += it->bool_value() ? "true" : "false"; break;
      case FormatArg::Kind::String: out += it->string_value(); break;
      case FormatArg::Kind::Error: out += it->error_value()->Message(); break;
      case FormatArg::Kind::Duration: out += std::to_string(it->int_value()) + "ns"; break;
      case FormatArg::Kind::Printable: out += PrettyFormat(it->printable_value()->ToPretty()); break;
      case FormatArg::Kind::Pretty: out += PrettyFormat(*it->pretty_value()); break;
      case FormatArg::Kind::Nil: out += "<nil>"; break;
    }
    ++it;
  }
  return out;
}

}  // namespace quillmark::base
