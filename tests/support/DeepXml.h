#pragma once

#include <string>

namespace qortest {

// `levels` <a> elements, each inside the one before: XML as deep as wanted.
inline std::string NestedElements(int levels) {
  std::string text;
  text.reserve(static_cast<size_t>(levels) * 7);
  for (int i = 0; i < levels; ++i) text += "<a>";
  for (int i = 0; i < levels; ++i) text += "</a>";
  return text;
}

// An XML document of the given root element holding 100,000 nested levels
// (700 KB): deep enough to overflow the stack of a parser that recurses per
// level, as TinyXML does, in the optimised and the sanitizer build alike.
inline std::string DeepXml(const std::string& root) {
  return "<" + root + ">" + NestedElements(100000) + "</" + root.substr(0, root.find(' ')) + ">";
}

}  // namespace qortest
