#include "core/XmlCache.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

class XmlCacheTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeXmlDocuments();
    for (const std::string& path : written) std::remove(path.c_str());
  }
  std::string Write(const std::string& name, const std::string& content) {
    std::string path = ::testing::TempDir() + "/qor_xml_" + name;
    std::ofstream(path, std::ios::binary) << content;
    written.push_back(path);
    return path;
  }
  static std::string RootName(const std::string& name) {
    TiXmlElement* root = nullptr;
    if (GetXmlRoot(name, &root) != XML_OK || !root) return "<none>";
    return root->ValueStr();
  }
  std::vector<std::string> written;
};

}  // namespace

TEST_F(XmlCacheTest, FileIsLoadedOnce) {
  std::string path = Write("once.xml", "<textures><t/></textures>");
  TiXmlElement* first = nullptr;
  TiXmlElement* second = nullptr;
  EXPECT_EQ(GetXmlRoot(path, &first), XML_OK);
  EXPECT_EQ(GetXmlRoot(path, &second), XML_OK);
  EXPECT_EQ(first, second);
  EXPECT_EQ(CachedXmlDocumentCount(), 1u);
  EXPECT_EQ(GetXmlRoot(path, nullptr), XML_E_NO_RESULT);
}

TEST_F(XmlCacheTest, BadFilesGiveTheirCodeAndAreNotKept) {
  struct Case {
    const char* name;
    const char* content;
  } cases[] = {{"malformed.xml", "<a><b></a>"}, {"empty.xml", ""}, {"noelement.xml", "<?xml version=\"1.0\"?>\n"},
               {"text.xml", "just text"}};
  for (const Case& c : cases) {
    std::string path = Write(c.name, c.content);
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
  EXPECT_EQ(CachedXmlDocumentCount(), 1u);
}

TEST_F(XmlCacheTest, ItemErrorsStopTheWalkAndKeepEarlierItems) {
  std::string noName = Write("noname.dat", "<aggregate><item name=\"a\"><x/></item><item><y/></item>"
                                           "<item name=\"c\"><z/></item></aggregate>");
  EXPECT_EQ(LoadAggregateFile(noName), XML_E_ITEM_NAME);
  EXPECT_EQ(RootName("a"), "x");
  EXPECT_EQ(RootName("c"), "<none>");
  std::string noChild = Write("nochild.dat", "<aggregate><item name=\"b\">text</item></aggregate>");
  EXPECT_EQ(LoadAggregateFile(noChild), XML_E_ITEM_CHILD);
  std::string nested = Write("nested.dat", "<aggregate><item name=\"n\"><aggregate><item/></aggregate></item>"
                                           "<item name=\"after\"><w/></item></aggregate>");
  EXPECT_EQ(LoadAggregateFile(nested), XML_E_ITEM_NAME);
  EXPECT_EQ(RootName("after"), "<none>");
  EXPECT_EQ(LoadAggregateItems(nullptr), XML_OK);
}

TEST_F(XmlCacheTest, CsxNamesAreRefused) {
  std::string path = Write("scene.csx", "<aggregate/>");
  EXPECT_EQ(LoadAggregateFile(path), XML_E_LOAD);
  EXPECT_EQ(CachedXmlDocumentCount(), 0u);
}

TEST_F(XmlCacheTest, NonAggregateRootIsEnteredByFileName) {
  std::string path = Write("plain.xml", "<songs><item name=\"ignored\"><x/></item></songs>");
  EXPECT_EQ(LoadAggregateFile(path), XML_OK);
  EXPECT_EQ(RootName(path), "songs");
  EXPECT_EQ(RootName("ignored"), "<none>");
}

TEST_F(XmlCacheTest, FreeForgetsEverything) {
  std::string path = Write("again.xml", "<first/>");
  EXPECT_EQ(RootName(path), "first");
  FreeXmlDocuments();
  EXPECT_EQ(CachedXmlDocumentCount(), 0u);
  Write("again.xml", "<second/>");
  EXPECT_EQ(RootName(path), "second");
}

TEST_F(XmlCacheTest, NamesAreResolvedLikeAssets) {
  std::string path = Write("CaseMix.xml", "<mixed/>");
  std::string spelled = path.substr(0, path.size() - std::string("CaseMix.xml").size()) + "casemix.XML";
  EXPECT_EQ(RootName(spelled), "mixed");
}
