#include "core/XmlCache.h"

#include "platform/sys/AssetPath.h"

#include <tinyxml.h>

#include <map>
#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<TiXmlDocument>> g_documents;
std::map<std::string, TiXmlElement*> g_names;

// TinyXML may read a few bytes past a cut-off multi-byte sequence at the
// end of its text; the padding keeps such reads inside the buffer.
constexpr size_t kParsePadding = 8;

// Loads the file into a new document; null when it can't be read or parsed.
std::unique_ptr<TiXmlDocument> LoadDocument(const std::string& name) {
  std::string text;
  if (!platform::sys::ReadAssetFile(name, text)) return nullptr;
  text.append(kParsePadding, '\0');
  auto document = std::make_unique<TiXmlDocument>(name.c_str());
  document->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (document->Error()) return nullptr;
  return document;
}

void Enter(const std::string& name, TiXmlElement* element) { g_names.emplace(name, element); }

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

int32_t LoadAggregateItems(TiXmlElement* element) {
  if (!element) return XML_OK;
  for (TiXmlElement* item = element->FirstChildElement("item"); item; item = item->NextSiblingElement()) {
    const char* itemName = item->Attribute("name");
    if (!itemName) return XML_E_ITEM_NAME;
    TiXmlElement* child = item->FirstChildElement();
    if (!child) return XML_E_ITEM_CHILD;
    Enter(itemName, child);
    if (child->ValueStr() == "aggregate") {
      int32_t result = LoadAggregateItems(child);
      if (result < 0) return result;
    }
  }
  return XML_OK;
}

void FreeXmlDocuments() {
  g_names.clear();
  g_documents.clear();
}

size_t CachedXmlDocumentCount() { return g_documents.size(); }
