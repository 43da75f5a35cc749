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

// An XML document of the given root element holding 35,000 nested levels:
// deep enough to overflow the stack of a parser that recurses per level.
inline std::string DeepXml(const std::string& root) {
  return "<" + root + ">" + NestedElements(35000) + "</" + root.substr(0, root.find(' ')) + ">";
}

}  // namespace qortest
