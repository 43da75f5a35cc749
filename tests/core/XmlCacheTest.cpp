/*
 * Checks the process-wide cache that maps names to parsed XML root elements. A name is filled in
 * either by GetXmlRoot, which reads a file on first use, or by LoadAggregateFile, which enters
 * each item of an aggregate under its own name. Later lookups return the cached element until the
 * file is forgotten or everything is freed. Failures leave no entry, and some also print a reason
 * to the debug console. The tests write real files to a scratch folder, then compare root names,
 * result codes and console lines.
 */
#include "core/XmlCache.h"

#include "core/DebugConsole.h"
#include "support/DeepXml.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <tinyxml.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The cache and g_DebugConsole are global, so each test must leave both empty. Otherwise documents
// would leak into the next test, and the global would point at a destroyed console.
class XmlCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { g_DebugConsole = &console; }
  void TearDown() override {
    FreeXmlDocuments();
    g_DebugConsole = nullptr;
  }
  std::string Write(const std::string& name, const std::string& content) { return folder.Write(name, content); }
  static std::string RootName(const std::string& name) {
    TiXmlElement* root = nullptr;
    if (GetXmlRoot(name, &root) != XML_OK || !root) return "<none>";
    return root->ValueStr();
  }
  // The console lines printed since the last call.
  std::vector<std::string> TakeLines() {
    std::vector<std::string> lines;
    for (const std::string& line : console.GetOutput()) lines.push_back(line.substr(2));  // drop "> "
    // Assigning in place empties the console while its address, held by g_DebugConsole, stays
    // valid.
    console = DebugConsole();
    return lines;
  }
  qortest::ScratchFolder folder;
  DebugConsole console;
};

}  // namespace

TEST_F(XmlCacheTest, FileIsLoadedOnce) {
  std::string path = Write("once.xml", "<textures><t/></textures>");
  TiXmlElement* first = nullptr;
  TiXmlElement* second = nullptr;
  EXPECT_EQ(GetXmlRoot(path, &first), XML_OK);
  EXPECT_EQ(GetXmlRoot(path, &second), XML_OK);
  // Equal pointers prove that the second call reused the parsed document; a second parse would
  // have built another element.
  EXPECT_EQ(first, second);
  EXPECT_EQ(CachedXmlDocumentCount(), 1u);
  EXPECT_EQ(GetXmlRoot(path, nullptr), XML_E_NO_RESULT);
}

// A rewritten file is read again once forgotten, under any spelling of its name.
TEST_F(XmlCacheTest, ForgottenFileIsReadAgain) {
  std::string path = Write("rewritten.xml", "<old/>");
  // 13 is the length of "rewritten.xml", so only the file name changes case and the folder part
  // stays as it was.
  std::string other = path.substr(0, path.size() - 13) + "REWRITTEN.XML";  // the same file
  EXPECT_EQ(RootName(path), "old");
  EXPECT_EQ(RootName(other), "old");
  Write("rewritten.xml", "<new/>");
  // Still the old root: the cache does not notice that the file changed on disk.
  EXPECT_EQ(RootName(path), "old");
  // Forgetting one spelling must also drop the entry made through the other, or the last check
  // would still see "old".
  ForgetXmlFile(path);
  EXPECT_EQ(RootName(path), "new");
  EXPECT_EQ(RootName(other), "new");
}

TEST_F(XmlCacheTest, BadFilesGiveTheirCodeAndAreNotKept) {
  struct Case {
    const char* name;
    const char* content;
  } cases[] = {{"malformed.xml", "<a><b></a>"}, {"empty.xml", ""}, {"noelement.xml", "<?xml version=\"1.0\"?>\n"},
               {"text.xml", "just text"}};
  for (const Case& c : cases) {
    std::string path = Write(c.name, c.content);
    // The pointer starts out non-null, so finding it null afterwards proves that a failed call
    // clears it.
    TiXmlElement sentinel("sentinel");
    TiXmlElement* root = &sentinel;
    EXPECT_EQ(GetXmlRoot(path, &root), XML_E_LOAD) << c.name;
    EXPECT_EQ(root, nullptr) << c.name;
    EXPECT_EQ(LoadAggregateFile(path), XML_E_LOAD) << c.name;
  }
  TiXmlElement* missing = nullptr;
  EXPECT_EQ(GetXmlRoot("/no/such/file.xml", &missing), XML_E_LOAD);
  EXPECT_EQ(CachedXmlDocumentCount(), 0u);
  // A failed name stays unknown: once the file is fixed, it loads.
  std::string path = Write("noelement.xml", "<fixed/>");
  EXPECT_EQ(RootName(path), "fixed");
}

// The item named after the file's own path is entered first, so looking up that path finds the
// item. A nested aggregate is entered under its item's name, and its items are entered as well.
TEST_F(XmlCacheTest, AggregateItemsShadowFilesAndNest) {
  std::string onDisk = Write("shadowed.xml", "<fromdisk/>");
  std::string aggregate = Write("data.dat",
                                "<aggregate>"
                                "<item name=\"" + onDisk + "\"><fromitem/></item>"
                                "<item name=\"outer\"><aggregate><item name=\"inner\"><deep/></item></aggregate></item>"
                                "<item name=\"outer\"><second/></item>"
                                "</aggregate>");
  EXPECT_EQ(LoadAggregateFile(aggregate), XML_OK);
  EXPECT_EQ(RootName(onDisk), "fromitem");  // never opens the file
  EXPECT_EQ(RootName("inner"), "deep");
  EXPECT_EQ(RootName("outer"), "aggregate");  // the first entry wins
  EXPECT_EQ(RootName(aggregate), "aggregate");
  // The count is of documents, not names: the items all live inside the one aggregate. Opening
  // shadowed.xml would have made it 2.
  EXPECT_EQ(CachedXmlDocumentCount(), 1u);
}

// A broken item is skipped and named; the items before and after it are entered.
TEST_F(XmlCacheTest, ItemErrorsSkipOnlyThatItem) {
  std::string noName = Write("noname.dat", "<aggregate><item name=\"a\"><x/></item>\n<item><y/></item>"
                                           "<item name=\"c\"><z/></item></aggregate>");
  EXPECT_EQ(LoadAggregateFile(noName), XML_E_ITEM_NAME);
  EXPECT_EQ(RootName("a"), "x");
  EXPECT_EQ(RootName("c"), "z");
  EXPECT_THAT(TakeLines(), ElementsAre("XML: '" + noName + "' line 2: skipped an item without a \"name\""));
  // Text alone does not count as content: an item needs a child element to serve as its root.
  std::string noChild = Write("nochild.dat", "<aggregate><item name=\"b\">text</item><item name=\"d\"><v/></item>"
                                             "</aggregate>");
  EXPECT_EQ(LoadAggregateFile(noChild), XML_E_ITEM_CHILD);
  EXPECT_EQ(RootName("d"), "v");
  EXPECT_THAT(TakeLines(),
              ElementsAre("XML: '" + noChild + "' line 1: skipped the item 'b', which holds no element"));
  std::string nested = Write("nested.dat", "<aggregate><item name=\"n\"><aggregate><item/></aggregate></item>"
                                           "<item name=\"after\"><w/></item></aggregate>");
  // An error inside a nested aggregate reaches the outer result, yet "after" is still entered and
  // the fault is printed once, not once per level.
  EXPECT_EQ(LoadAggregateFile(nested), XML_E_ITEM_NAME);
  EXPECT_EQ(RootName("after"), "w");
  EXPECT_EQ(TakeLines().size(), 1u);
  EXPECT_EQ(LoadAggregateItems(nullptr), XML_OK);
}

// Documents nested deeper than the parser can take, files beyond the size
// cap and files that are not regular files are refused, and the console
// says why; a missing or malformed file stays silent, as before.
TEST_F(XmlCacheTest, DeepLargeAndEndlessFilesAreRefusedWithTheirReason) {
  // Exactly at the limit: 256 levels still load.
  const std::string deepest = Write("deepest.xml", qortest::NestedElements(256));
  EXPECT_EQ(RootName(deepest), "a");
  const std::string deep = Write("deep.xml", qortest::DeepXml("aggregate"));
  {
    // Seeking past the end makes a large file without writing its bytes. The closing tag starts at
    // 64 MB (67108864 bytes), so the size is just over the cap. The inner block closes the stream,
    // which flushes the file before it is read.
    std::ofstream sparse(folder.Path("huge.xml"), std::ios::binary);
    sparse << "<a>";
    sparse.seekp(64 << 20);
    sparse << "</a>";
  }
  struct Case {
    std::string name;
    std::string line;
  } cases[] = {
      {deep, "XML: '" + deep + "' not loaded: line 1: elements nest deeper than 256 levels"},
      {folder.Path("huge.xml"), "XML: '" + folder.Path("huge.xml") + "' not loaded: larger than 64 MB"},
      {"/dev/zero", "XML: '/dev/zero' not loaded: not a regular file"},
      {folder.Path(""), "XML: '" + folder.Path("") + "' not loaded: not a regular file"},
  };
  // Drops anything printed so far, so that each case sees only its own lines.
  TakeLines();
  for (const Case& c : cases) {
    EXPECT_EQ(RootName(c.name), "<none>") << c.name;
    EXPECT_EQ(LoadAggregateFile(c.name), XML_E_LOAD) << c.name;
    // The line appears twice, once for RootName and once for LoadAggregateFile: a refusal is not
    // remembered, so each attempt reports it again.
    EXPECT_THAT(TakeLines(), ElementsAre(c.line, c.line)) << c.name;
  }
  EXPECT_EQ(RootName(Write("malformed.xml", "<a><b></a>")), "<none>");
  EXPECT_EQ(RootName(folder.Path("missing.xml")), "<none>");
  EXPECT_THAT(TakeLines(), IsEmpty());
}

TEST_F(XmlCacheTest, CsxNamesAreRefused) {
  // The content is a valid aggregate, so the refusal can only come from the extension.
  std::string path = Write("scene.csx", "<aggregate/>");
  EXPECT_EQ(LoadAggregateFile(path), XML_E_LOAD);
  EXPECT_EQ(CachedXmlDocumentCount(), 0u);
}

// Items are entered only below an "aggregate" root. Here the whole document goes in under its
// path, and "ignored" stays unknown.
TEST_F(XmlCacheTest, NonAggregateRootIsEnteredByFileName) {
  std::string path = Write("plain.xml", "<songs><item name=\"ignored\"><x/></item></songs>");
  EXPECT_EQ(LoadAggregateFile(path), XML_OK);
  EXPECT_EQ(RootName(path), "songs");
  EXPECT_EQ(RootName("ignored"), "<none>");
}

TEST_F(XmlCacheTest, FreeForgetsEverything) {
  std::string path = Write("again.xml", "<first/>");
  EXPECT_EQ(RootName(path), "first");
  // Without this call the second lookup would still give "first". Element pointers obtained
  // earlier must not be used after it.
  FreeXmlDocuments();
  EXPECT_EQ(CachedXmlDocumentCount(), 0u);
  Write("again.xml", "<second/>");
  EXPECT_EQ(RootName(path), "second");
}

TEST_F(XmlCacheTest, NamesAreResolvedLikeAssets) {
  std::string path = Write("CaseMix.xml", "<mixed/>");
  // Differs from the file on disk only in case, in both the stem and the extension.
  std::string spelled = path.substr(0, path.size() - std::string("CaseMix.xml").size()) + "casemix.XML";
  EXPECT_EQ(RootName(spelled), "mixed");
}
