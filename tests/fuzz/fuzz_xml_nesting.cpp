// Checks the XML nesting measure against TinyXML itself: for any bytes the
// measure lets through, the parser never reaches a deeper element than the
// measure read. TinyXML keeps what it parsed before an error, so the parsed
// document's depth is the depth its parser reached. Inputs stay far too
// short to overflow the stack, so the parser may run on every one.
#include "platform/sys/XmlParse.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

size_t ParsedDepth(const TiXmlNode& root) {
  size_t deepest = 0;
  std::vector<std::pair<const TiXmlNode*, size_t>> pending = {{&root, 0}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (node->ToElement()) deepest = std::max(deepest, ++depth);
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
      pending.emplace_back(child, depth);
    }
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (TiXmlEncoding encoding : {TIXML_DEFAULT_ENCODING, TIXML_ENCODING_UTF8}) {
    const platform::sys::XmlNesting nesting = platform::sys::MeasureXmlNesting(text, encoding, SIZE_MAX);
    if (!nesting.problem.empty()) continue;
    TiXmlDocument document;
    document.Parse((text + std::string(8, '\0')).c_str(), nullptr, encoding);
    if (ParsedDepth(document) > nesting.depth) __builtin_trap();
  }
  return 0;
}
