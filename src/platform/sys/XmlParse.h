#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <string>
#include <string_view>

// The one way XML text becomes a TinyXML document. TinyXML's parser recurses
// once per level of element nesting, so a deep enough document overflows the
// stack: the nesting is measured first, and deeper documents are refused.
namespace platform::sys {

constexpr size_t kMaxXmlDepth = 256;

// The deepest element nesting TinyXML could reach parsing the text, never
// less than it really reaches; the scan stops once beyond limit. problem is
// set (and the text must not be parsed) when the text nests deeper than
// limit or holds what the measure can't follow the parser through: a '<'
// inside a tag, or a broken UTF-8 sequence where TinyXML reads UTF-8.
struct XmlNesting {
  size_t depth = 0;
  std::string problem;
};
XmlNesting MeasureXmlNesting(std::string_view text, TiXmlEncoding encoding, size_t limit);

struct XmlParse {
  enum class Status { Ok, Refused, Malformed };
  Status status = Status::Ok;
  std::string reason;  // "line 3: malformed XML: ..." or why the text was refused
  explicit operator bool() const { return status == Status::Ok; }
};

// Parses text into document (TIXML_DEFAULT_ENCODING lets the document's
// declaration choose) once its nesting is at most kMaxXmlDepth.
XmlParse ParseXmlText(TiXmlDocument& document, std::string_view text, TiXmlEncoding encoding);

}  // namespace platform::sys
