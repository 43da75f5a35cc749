/*
 * Checks that XML is measured for nesting before TinyXML may parse it, because that parser
 * recurses with each level and a deep text could exhaust the stack. MeasureXmlNesting scans the
 * text and gives either a depth or a reason to refuse it, and ParseXmlText hands on only what
 * passes. The first test holds the measured depth against the tree TinyXML really builds; the
 * second goes through the outcomes of parsing: success, refusal and malformed text.
 */
#include "platform/sys/XmlParse.h"

#include "support/DeepXml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <utility>
#include <vector>

using namespace platform::sys;

namespace {

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}


// The element depth of what TinyXML parsed; it keeps what it parsed before
// an error, so this is the depth its parser reached.
size_t ParsedDepth(const TiXmlNode& node) {
  size_t deepest = 0;
  for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling()) {
    // Recurses once a level, which stays bounded because the test parses only texts that were
    // measured within the limit.
    deepest = std::max(deepest, ParsedDepth(*child));
  }
  // Only elements add a level: for an r holding one a, the a gives 1, the r gives 2, and the
  // document passes the 2 on.
  return deepest + (node.ToElement() ? 1 : 0);
}

}  // namespace

// The measure never reads less depth than the parser reaches, including
// where the parser reads a construct differently from plain XML; what it
// can't follow is refused.
TEST(XmlParse, MeasuresNestingAsTheParserReadsIt) {
  struct Case {
    const char* what;
    std::string text;
    TiXmlEncoding encoding;
    size_t depth;         // when the text may be parsed
    const char* problem;  // otherwise a part of the reason
  } cases[] = {
      {"siblings", "<a><b/><c></c><d x='1'/></a>", TIXML_DEFAULT_ENCODING, 2, ""},
      {"a quoted \"/>\" closes nothing", "<a x='/>'><b x=\"/>\"></b></a>", TIXML_DEFAULT_ENCODING, 2, ""},
      {"a quoted '>' ends no tag", "<a x='>'><b/><c/></a>", TIXML_ENCODING_UTF8, 2, ""},
      {"a bare value before \"/>\" counts as open", "<a x=b/>", TIXML_DEFAULT_ENCODING, 1, ""},
      {"comments, CDATA and unknowns hide their markup",
       "<!-- <a><a> --><r><![CDATA[<a><a>]]><!DOCTYPE <a>><? <a> ?></r>", TIXML_DEFAULT_ENCODING, 1, ""},
      {"stray end tags at the top", "</x></x><a><b/></a>", TIXML_DEFAULT_ENCODING, 2, ""},
      {"a '<' inside a tag", "<a b='<c>'>", TIXML_DEFAULT_ENCODING, 0, "line 1: a '<' inside a tag"},
      {"a '<' inside the declaration", "<?xml version='1.0' encoding='<!--'?>" + qortest::NestedElements(300) + "-->",
       TIXML_DEFAULT_ENCODING, 0, "a '<' inside the XML declaration"},
      {"a declaration read by its quotes", "<?xml a='b version='c><!--'?>" + qortest::NestedElements(300) + "-->",
       TIXML_DEFAULT_ENCODING, 0, "'<' inside the XML declaration"},
      {"UTF-8 hides a '<' behind a lead byte", "<r>\xF0<!--" + qortest::NestedElements(300) + "--></r>", TIXML_ENCODING_UTF8, 0,
       "line 1: a broken UTF-8 sequence"},
      {"a declaration without encoding reads UTF-8", "<?xml version='1.0'?>\n<a>caf\xE9</a>", TIXML_DEFAULT_ENCODING, 0,
       "line 2: a broken UTF-8 sequence"},
      {"a byte-order mark reads UTF-8", "\xEF\xBB\xBF<a>\xE9</a>", TIXML_DEFAULT_ENCODING, 0, "broken UTF-8"},
      {"good UTF-8", "<a>caf\xC3\xA9 \xF0\x9F\x8E\xB5</a>", TIXML_ENCODING_UTF8, 1, ""},
      {"a legacy declaration", "<?xml version='1.0' encoding='ISO-8859-1'?><a>caf\xE9</a>", TIXML_DEFAULT_ENCODING,
       1, ""},
      {"no declaration reads bytes", "<a>caf\xE9</a>", TIXML_DEFAULT_ENCODING, 1, ""},
      {"text after a zero byte is never parsed", std::string("<a/>\0", 5) + qortest::NestedElements(300), TIXML_DEFAULT_ENCODING,
       1, ""},
      {"as deep as allowed", qortest::NestedElements(256), TIXML_DEFAULT_ENCODING, 256, ""},
      {"one deeper", "<r>\n" + qortest::NestedElements(256) + "</r>", TIXML_ENCODING_UTF8, 0,
       "line 2: elements nest deeper than 256 levels"},
      {"never closed", Repeat("<a>", 40000), TIXML_DEFAULT_ENCODING, 0, "deeper than 256"},
  };
  // Several rows hide 300 nested elements in what plain XML takes for a comment. In the lead byte
  // row, F0 announces a four-byte character, so a UTF-8 reader swallows the first three characters
  // of the comment opener with it and the elements become real.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const XmlNesting nesting = MeasureXmlNesting(c.text, c.encoding, kMaxXmlDepth);
    if (*c.problem) {
      EXPECT_NE(nesting.problem.find(c.problem), std::string::npos) << nesting.problem;
      continue;
    }
    EXPECT_EQ(nesting.problem, "");
    // Depth counts levels and not elements: in the siblings row b, c and d all sit at level 2.
    EXPECT_EQ(nesting.depth, c.depth);
    TiXmlDocument document;
    // The added zeros leave readable bytes behind the text should the parser look ahead. They
    // change nothing in the result, as parsing stops at the first zero.
    document.Parse((c.text + std::string(8, '\0')).c_str(), nullptr, c.encoding);
    // Not an equality: measuring too much only refuses more texts, while measuring too little
    // would let the parser go deeper than the limit.
    EXPECT_LE(ParsedDepth(document), nesting.depth);
  }
}

TEST(XmlParse, ParsesOnlyWhatIsMeasured) {
  TiXmlDocument good;
  XmlParse parse = ParseXmlText(good, "<songs><song/></songs>", TIXML_DEFAULT_ENCODING);
  EXPECT_TRUE(parse);
  ASSERT_NE(good.RootElement(), nullptr);
  EXPECT_EQ(good.RootElement()->ValueStr(), "songs");

  TiXmlDocument deep;
  parse = ParseXmlText(deep, qortest::NestedElements(35000), TIXML_ENCODING_UTF8);
  EXPECT_EQ(parse.status, XmlParse::Status::Refused);
  EXPECT_EQ(parse.reason, "line 1: elements nest deeper than 256 levels");
  EXPECT_EQ(deep.FirstChild(), nullptr) << "a refused text is not parsed at all";

  TiXmlDocument broken;
  parse = ParseXmlText(broken, "<a>\n<b></a>", TIXML_ENCODING_UTF8);
  // Two levels pass the measure, so this text does reach TinyXML, which fails on the b that is
  // never closed. Refused is the measure's verdict, Malformed the parser's.
  EXPECT_EQ(parse.status, XmlParse::Status::Malformed);
  // rfind from position 0 tests how the reason begins; the words after it are left open.
  EXPECT_EQ(parse.reason.rfind("line 2: malformed XML: ", 0), 0u) << parse.reason;
}
