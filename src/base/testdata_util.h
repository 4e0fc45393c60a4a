// Helpers of the base tests: the tables that testdata/gen/*.go print from Go.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace quillmark::base::testing {

// Reads testdata/<name> (tests run in their source folder).
inline nlohmann::json LoadTable(const std::string& name) {
  std::ifstream in("testdata/" + name);
  if (!in) throw std::runtime_error("cannot open testdata/" + name);
  return nlohmann::json::parse(in);
}

inline std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

}  // namespace quillmark::base::testing
