#pragma once

#include <cstdint>
#include <string>

class TiXmlElement;

// Result codes of the XML document cache.
constexpr int32_t XML_OK = 0;
constexpr int32_t XML_E_NO_RESULT = static_cast<int32_t>(0x80040001u);   // null out pointer
constexpr int32_t XML_E_LOAD = static_cast<int32_t>(0x80040003u);        // unreadable, no root, or not loadable
constexpr int32_t XML_E_ITEM_NAME = static_cast<int32_t>(0x80040004u);   // aggregate item without "name"
constexpr int32_t XML_E_ITEM_CHILD = static_cast<int32_t>(0x80040005u);  // aggregate item without a child element

// Every XML asset is read through this cache. A name is a file path (loaded
// once, kept until FreeXmlDocuments) or the name of an item of an aggregate
// file. The first entry for a name wins.
int32_t GetXmlRoot(std::string name, TiXmlElement** out);
int32_t LoadAggregateFile(std::string name);
int32_t LoadAggregateItems(TiXmlElement* element);
void FreeXmlDocuments();
// After the file was rewritten: every name that reads that file is
// forgotten, so the next GetXmlRoot reads it again. The old document stays
// until FreeXmlDocuments (items of an aggregate may point into it).
void ForgetXmlFile(const std::string& name);

// Number of documents the cache holds (for tests and diagnostics).
size_t CachedXmlDocumentCount();
