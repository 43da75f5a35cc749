#include "platform/sys/XmlParse.h"

#include "platform/sys/TextUtil.h"

#include <algorithm>
#include <cctype>

namespace platform::sys {
namespace {

// TinyXML may read a few bytes past a cut-off multi-byte sequence at the end
// of its text; the padding keeps such reads inside the buffer.
constexpr size_t kParsePadding = 8;

// The byte classes of TinyXML's parser.
bool IsXmlSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsNameStart(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 127 || std::isalpha(byte) || c == '_';
}
bool IsNameChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 127 || std::isalnum(byte) || c == '_' || c == '-' || c == '.' || c == ':';
}

// Follows the text as TinyXML's parser walks it, keeping the element depth.
//
// The walk agrees with the parser wherever the parser goes on without an
// error: markup starts at every '<' of text content, comments, CDATA and
// other "<!" or "<?" constructs end where the parser ends them, tags end at
// their first '>' outside quotes. Where the two could part (an element
// counted as closing itself, a declaration the parser reads differently)
// the walk takes the deeper reading. What it can't follow is refused: a
// '<' inside a tag, and, where TinyXML reads UTF-8, a lead byte whose
// sequence holds an ASCII byte (the parser steps over a whole sequence at
// once, so such a byte could hide a '<' or a quote from it).
class NestingWalk {
 public:
  NestingWalk(std::string_view text, TiXmlEncoding encoding, size_t limit)
      : m_text(text.substr(0, text.find('\0'))), m_limit(limit) {
    if (encoding == TIXML_ENCODING_UTF8) m_mode = Mode::Utf8;
    if (encoding == TIXML_ENCODING_LEGACY) m_mode = Mode::Legacy;
  }

  XmlNesting Run() {
    // As TinyXML does: a byte-order mark makes an undeclared text UTF-8.
    if (m_mode == Mode::Unknown && StartsWith(0, "\xEF\xBB\xBF")) m_mode = Mode::Utf8;
    if (m_mode == Mode::Utf8) CheckUtf8(0);
    size_t at = 0;
    while (m_problem.empty() && (at = m_text.find('<', at)) != std::string_view::npos) at = Markup(at);
    return {m_maxDepth, m_problem};
  }

 private:
  enum class Mode { Unknown, Legacy, Utf8 };

  // Where the walk goes on after the markup at `at`.
  size_t Markup(size_t at) {
    if (m_depth > 0 && At(at + 1) == '/') {
      --m_depth;
      return After(">", at + 2);
    }
    if (StartsWithNoCase(at, "<?xml")) return Declaration(at);
    if (StartsWith(at, "<!--")) return After("-->", at + 4);
    if (StartsWith(at, "<![CDATA[")) return After("]]>", at + 9);
    if (IsNameStart(At(at + 1))) return ElementTag(at);
    return After(">", at + 1);  // anything else is read up to its first '>'
  }

  size_t ElementTag(size_t at) {
    Enter(at);
    size_t p = at + 1;
    while (p < m_text.size() && IsNameChar(m_text[p])) ++p;
    const size_t nameEnd = p;
    char quote = 0;
    for (; p < m_text.size(); ++p) {
      const char c = m_text[p];
      if (c == '<') return Refuse(p, "a '<' inside a tag");
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (p == m_text.size()) return p;  // the parser ends at an unfinished tag
    if (!ClosesItself(nameEnd, p)) ++m_depth;
    return p + 1;
  }

  // "/>" closes the element only where the parser surely reads it so: right
  // after the name, after white space or after a quoted value.
  bool ClosesItself(size_t nameEnd, size_t close) const {
    if (m_text[close - 1] != '/') return false;
    const size_t slash = close - 1;
    if (slash == nameEnd) return true;
    const char before = m_text[slash - 1];
    return IsXmlSpace(before) || before == '"' || before == '\'';
  }

  // The parser goes one level deeper for every element it starts, even one
  // that closes itself or breaks off; an open one keeps the level until its
  // end tag.
  void Enter(size_t at) {
    m_maxDepth = std::max(m_maxDepth, m_depth + 1);
    if (m_depth + 1 > m_limit) Refuse(at, "elements nest deeper than " + std::to_string(m_limit) + " levels");
  }

  // "<?xml ...>" as TinyXML reads it: its version, encoding and standalone
  // attributes may be quoted (and hold a '>'); anything else runs to white
  // space or '>'. The first declaration may switch the reading to UTF-8.
  size_t Declaration(size_t at) {
    size_t p = at + 5;
    bool declared = false;
    std::string encoding;
    while (p < m_text.size() && m_text[p] != '>') {
      p = SkipSpace(p);
      const bool isEncoding = StartsWithNoCase(p, "encoding");
      if (isEncoding || StartsWithNoCase(p, "version") || StartsWithNoCase(p, "standalone")) {
        std::string value;
        p = Attribute(p, value);
        if (isEncoding) {
          declared = true;
          encoding = std::move(value);
        }
      } else {
        while (p < m_text.size() && m_text[p] != '>' && !IsXmlSpace(m_text[p])) ++p;
      }
    }
    const size_t end = std::min(p + 1, m_text.size());
    if (m_text.substr(at + 1, end - at - 1).find('<') != std::string_view::npos) {
      return Refuse(at, "a '<' inside the XML declaration");
    }
    if (m_mode == Mode::Unknown) TakeEncoding(declared, encoding, end);
    return end;
  }

  // name, '=', and a quoted or bare value; where the parser would fail the
  // walk goes on as if it had not.
  size_t Attribute(size_t p, std::string& value) {
    while (p < m_text.size() && IsNameChar(m_text[p])) ++p;
    p = SkipSpace(p);
    if (At(p) != '=') return p;
    p = SkipSpace(p + 1);
    const char quote = At(p);
    if (quote == '"' || quote == '\'') {
      const size_t close = m_text.find(quote, p + 1);
      const size_t end = close == std::string_view::npos ? m_text.size() : close;
      value.assign(m_text.substr(p + 1, end - p - 1));
      return std::min(end + 1, m_text.size());
    }
    const size_t start = p;
    while (p < m_text.size() && !IsXmlSpace(m_text[p]) && m_text[p] != '/' && m_text[p] != '>') ++p;
    value.assign(m_text.substr(start, p - start));
    return p;
  }

  // TinyXML reads UTF-8 after a declaration without an encoding or with
  // UTF-8's; an entity in the value might spell either, so it counts as one.
  void TakeEncoding(bool declared, const std::string& encoding, size_t from) {
    const std::string lower = ToLower(encoding);
    const bool utf8 = !declared || encoding.empty() || lower.rfind("utf-8", 0) == 0 || lower.rfind("utf8", 0) == 0 ||
                      encoding.find('&') != std::string::npos;
    if (utf8) {
      m_mode = Mode::Utf8;
      CheckUtf8(from);
    } else if (m_depth == 0) {
      m_mode = Mode::Legacy;  // a top-level declaration: the parser's choice is made for good
    }
  }

  void CheckUtf8(size_t from) {
    for (size_t i = from; i < m_text.size() && m_problem.empty(); ++i) {
      const int length = TiXmlBase::utf8ByteTable[static_cast<unsigned char>(m_text[i])];
      for (int k = 1; k < length; ++k) {
        if (i + k >= m_text.size() || static_cast<unsigned char>(m_text[i + k]) < 0x80) {
          Refuse(i, "a broken UTF-8 sequence");
          break;
        }
      }
    }
  }

  size_t SkipSpace(size_t p) const {
    while (p < m_text.size()) {
      if (m_mode == Mode::Utf8 && (StartsWith(p, "\xEF\xBB\xBF") || StartsWith(p, "\xEF\xBF\xBE") ||
                                   StartsWith(p, "\xEF\xBF\xBF"))) {
        p += 3;
      } else if (IsXmlSpace(m_text[p])) {
        ++p;
      } else {
        break;
      }
    }
    return p;
  }

  size_t After(std::string_view end, size_t from) const {
    const size_t found = m_text.find(end, std::min(from, m_text.size()));
    return found == std::string_view::npos ? m_text.size() : found + end.size();
  }

  char At(size_t p) const { return p < m_text.size() ? m_text[p] : '\0'; }
  bool StartsWith(size_t p, std::string_view prefix) const {
    return m_text.substr(std::min(p, m_text.size())).starts_with(prefix);
  }
  bool StartsWithNoCase(size_t p, std::string_view prefix) const {
    return EqualsNoCase(m_text.substr(std::min(p, m_text.size()), prefix.size()), prefix);
  }

  size_t Refuse(size_t at, const std::string& what) {
    if (m_problem.empty()) {
      const auto line = std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
      m_problem = "line " + std::to_string(line) + ": " + what;
    }
    return m_text.size();
  }

  std::string_view m_text;
  size_t m_limit;
  Mode m_mode = Mode::Unknown;
  size_t m_depth = 0;
  size_t m_maxDepth = 0;
  std::string m_problem;
};

}  // namespace

XmlNesting MeasureXmlNesting(std::string_view text, TiXmlEncoding encoding, size_t limit) {
  return NestingWalk(text, encoding, limit).Run();
}

XmlParse ParseXmlText(TiXmlDocument& document, std::string_view text, TiXmlEncoding encoding) {
  XmlNesting nesting = MeasureXmlNesting(text, encoding, kMaxXmlDepth);
  if (!nesting.problem.empty()) return {XmlParse::Status::Refused, std::move(nesting.problem)};
  std::string padded(text);
  padded.append(kParsePadding, '\0');
  document.Parse(padded.c_str(), nullptr, encoding);
  if (document.Error()) {
    return {XmlParse::Status::Malformed,
            "line " + std::to_string(document.ErrorRow()) + ": malformed XML: " + document.ErrorDesc()};
  }
  return {};
}

}  // namespace platform::sys
