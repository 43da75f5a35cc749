#include "core/XmlCache.h"

#include "core/DebugConsole.h"
#include "platform/sys/AssetPath.h"
#include "platform/sys/XmlParse.h"

#include <tinyxml.h>

#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<TiXmlDocument>> g_documents;
std::map<std::string, TiXmlElement*> g_names;

void ReportUnloaded(const std::string& name, const std::string& reason) {
  ConsolePrint("XML: '" + name + "' not loaded: " + reason);
}

// Loads the file into a new document; null when it can't be read or parsed.
// A file that is refused (too large, not a regular file, nested too deep)
// is named on the console; a missing or malformed one is not.
std::unique_ptr<TiXmlDocument> LoadDocument(const std::string& name) {
  using platform::sys::FileRead;
  using platform::sys::XmlParse;
  std::string text;
  FileRead read = platform::sys::ReadAssetFile(name, text);
  if (read.status == FileRead::Status::Refused) ReportUnloaded(name, read.reason);
  if (!read) return nullptr;
  auto document = std::make_unique<TiXmlDocument>(name.c_str());
  XmlParse parse = platform::sys::ParseXmlText(*document, text, TIXML_DEFAULT_ENCODING);
  if (parse.status == XmlParse::Status::Refused) ReportUnloaded(name, parse.reason);
  if (!parse) return nullptr;
  return document;
}

void Enter(const std::string& name, TiXmlElement* element) { g_names.emplace(name, element); }

void ReportSkippedItem(const TiXmlElement& item, const std::string& what) {
  const TiXmlDocument* document = item.GetDocument();
  ConsolePrint("XML: '" + std::string(document ? document->Value() : "") + "' line " + std::to_string(item.Row()) +
               ": skipped " + what);
}

}  // namespace

int32_t GetXmlRoot(std::string name, TiXmlElement** out) {
  if (!out) return XML_E_NO_RESULT;
  *out = nullptr;
  auto found = g_names.find(name);
  if (found != g_names.end()) {
    *out = found->second;
    return XML_OK;
  }
  std::unique_ptr<TiXmlDocument> document = LoadDocument(name);
  if (!document) return XML_E_LOAD;
  TiXmlElement* root = document->FirstChildElement();
  if (!root) return XML_E_LOAD;
  g_documents.push_back(std::move(document));
  Enter(name, root);
  *out = root;
  return XML_OK;
}

int32_t LoadAggregateFile(std::string name) {
  if (name.find(".csx") != std::string::npos) return XML_E_LOAD;
  std::unique_ptr<TiXmlDocument> document = LoadDocument(name);
  if (!document) return XML_E_LOAD;
  TiXmlElement* root = document->FirstChildElement();
  if (!root) return XML_E_LOAD;  // a document without a root element is freed here
  g_documents.push_back(std::move(document));
  Enter(name, root);
  if (root->ValueStr() == "aggregate") return LoadAggregateItems(root);
  return XML_OK;
}

// A broken item is skipped and named on the console; the items after it are
// still entered. The result is the first item's failure, or XML_OK.
int32_t LoadAggregateItems(TiXmlElement* element) {
  if (!element) return XML_OK;
  int32_t result = XML_OK;
  for (TiXmlElement* item = element->FirstChildElement("item"); item; item = item->NextSiblingElement()) {
    const char* itemName = item->Attribute("name");
    TiXmlElement* child = item->FirstChildElement();
    if (!itemName || !child) {
      ReportSkippedItem(*item, itemName ? "the item '" + std::string(itemName) + "', which holds no element"
                                        : std::string("an item without a \"name\""));
      if (result == XML_OK) result = itemName ? XML_E_ITEM_CHILD : XML_E_ITEM_NAME;
      continue;
    }
    Enter(itemName, child);
    if (child->ValueStr() == "aggregate") {
      const int32_t nested = LoadAggregateItems(child);
      if (result == XML_OK) result = nested;
    }
  }
  return result;
}

void FreeXmlDocuments() {
  g_names.clear();
  g_documents.clear();
}

void ForgetXmlFile(const std::string& name) {
  const std::string path = platform::sys::ResolveAssetPath(name);
  for (auto it = g_names.begin(); it != g_names.end();) {
    it = platform::sys::ResolveAssetPath(it->first) == path ? g_names.erase(it) : std::next(it);
  }
}

size_t CachedXmlDocumentCount() { return g_documents.size(); }
