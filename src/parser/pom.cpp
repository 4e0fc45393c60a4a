// Maven build descriptions through pugixml, with ICU converting documents in
// other character sets to UTF-8 first.
#include "parser/pom.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string_view>

#include <pugixml.hpp>
#include <unicode/ucnv.h>

#include "base/error.h"
#include "base/format.h"
#include "base/strconv.h"
#include "parser/textmatch.h"

namespace quillmark::parser {

namespace {

// The encoding pseudo-attribute of a leading XML declaration. The declaration
// is ASCII in every character set this reader converts from.
const RE2& xmlDeclarationEncodingRe() {
  static const RE2* re = textmatch::Compile(
      R"re(\A(?:\x{EF}\x{BB}\x{BF})?<\?xml\s[^>]*?\bencoding\s*=\s*(?:"([^"]*)"|'([^']*)'))re");
  return *re;
}

bool isUTF8Label(std::string_view label) {
  std::string lower(label);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == "utf-8" || lower == "utf8";
}

// Converts text from the character set named label to UTF-8. Bytes the set
// does not define become replacement characters.
base::Result<std::string> toUTF8(std::string_view label, std::string_view text) {
  // The label comes from the document: only the characters of registered
  // character-set names are passed on, so that it cannot name a converter
  // file or converter options.
  bool plain = !label.empty() && std::all_of(label.begin(), label.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':' || c == '+';
  });
  if (!plain) return base::NewError("unsupported charset: " + base::Quote(label));
  std::string name(label);
  UErrorCode status = U_ZERO_ERROR;
  UConverter* probe = ucnv_open(name.c_str(), &status);
  if (U_FAILURE(status) || probe == nullptr) {
    return base::NewError("unsupported charset: " + base::Quote(label));
  }
  ucnv_close(probe);
  if (text.empty()) return std::string();
  status = U_ZERO_ERROR;
  int32_t need = ucnv_convert("UTF-8", name.c_str(), nullptr, 0, text.data(), static_cast<int32_t>(text.size()),
                              &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
    return base::NewError("charset " + base::Quote(label) + ": " + u_errorName(status));
  }
  std::string out(static_cast<size_t>(need), '\0');
  status = U_ZERO_ERROR;
  ucnv_convert("UTF-8", name.c_str(), out.data(), need, text.data(), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return base::NewError("charset " + base::Quote(label) + ": " + u_errorName(status));
  return out;
}

// The element name without a namespace prefix.
std::string_view localName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The character data directly inside node (text and CDATA sections).
std::string charData(const pugi::xml_node& node) {
  std::string out;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) out += child.value();
  }
  return out;
}

// Visits every element child of node named name.
template <class F>
void eachChild(const pugi::xml_node& node, std::string_view name, F&& f) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element && localName(child) == name) f(child);
  }
}

int64_t lineOf(std::string_view text, ptrdiff_t offset) {
  size_t end = std::min(text.size(), static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)));
  return 1 + std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(end), '\n');
}

}  // namespace

base::Result<MavenPOMProject> ParseMavenPOM(std::istream& data) {
  std::string text{std::istreambuf_iterator<char>(data), std::istreambuf_iterator<char>()};
  if (data.bad()) return base::NewError("read pom.xml: I/O error");

  if (auto m = textmatch::Find(xmlDeclarationEncodingRe(), text)) {
    std::string_view label = (*m)[1].data() != nullptr ? (*m)[1] : (*m)[2];
    if (!isUTF8Label(label)) {
      auto converted = toUTF8(label, text);
      if (converted.err != nullptr) return converted.err;
      text = std::move(converted.value);
    }
  }

  pugi::xml_document doc;
  // Whitespace-only text is kept: an element's text is what it holds.
  pugi::xml_parse_result parsed =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
  if (!parsed) {
    return base::NewError(base::Format("XML syntax error on line %d: %s", lineOf(text, parsed.offset),
                                        std::string(parsed.description())));
  }
  pugi::xml_node root = doc.document_element();
  if (localName(root) != "project") {
    return base::NewError("expected element type <project> but have <" + std::string(localName(root)) + ">");
  }

  MavenPOMProject project;
  project.XMLName = std::string(localName(root));
  eachChild(root, "version", [&](const pugi::xml_node& n) { project.Version = charData(n); });
  eachChild(root, "properties", [&](const pugi::xml_node& properties) {
    eachChild(properties, "project.build.sourceEncoding",
              [&](const pugi::xml_node& n) { project.SourceCharset = charData(n); });
  });
  eachChild(root, "build", [&](const pugi::xml_node& build) {
    eachChild(build, "testSourceDirectory", [&](const pugi::xml_node& n) { project.TestSourceDirectory = charData(n); });
  });
  eachChild(root, "dependencies", [&](const pugi::xml_node& dependencies) {
    eachChild(dependencies, "dependency", [&](const pugi::xml_node& dependency) {
      MavenPOMDependency d;
      eachChild(dependency, "groupId", [&](const pugi::xml_node& n) { d.Group = charData(n); });
      eachChild(dependency, "artifactId", [&](const pugi::xml_node& n) { d.Artifact = charData(n); });
      eachChild(dependency, "version", [&](const pugi::xml_node& n) { d.Version = charData(n); });
      project.Dependencies.push_back(std::move(d));
    });
  });
  return project;
}

}  // namespace quillmark::parser
