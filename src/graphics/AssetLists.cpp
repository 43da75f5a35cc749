/*
 * Turns XML asset lists into plain entry structs. ForEachListElement walks one list and hands each
 * matching element to the caller's visitor, the Read functions check an element and fill an entry
 * or return false with a reason, and ReportSkippedEntry records a rejected one. The asset files
 * themselves are not opened here.
 */
#include "graphics/AssetLists.h"

#include "core/DebugConsole.h"
#include "core/XmlCache.h"
#include "platform/sys/TextUtil.h"

#include <tinyxml.h>

namespace {

// The handle and text every entry needs.
bool ReadHandleAndText(const TiXmlElement& element, std::string& handle, std::string& text, std::string& error) {
  const char* handleValue = element.Attribute("handle");
  const char* textValue = element.GetText();
  if (!handleValue || !*handleValue) {
    error = "no handle";
    return false;
  }
  // Set before the text is checked, so an entry without a file can still be reported under its
  // handle.
  handle = handleValue;
  if (!textValue || !*textValue) {
    error = "no file";
    return false;
  }
  text = textValue;
  return true;
}

// An int attribute: absent gives the default; present, it must be a number
// within [low, high].
bool ReadIntAttribute(const TiXmlElement& element, const char* name, int low, int high, int& value,
                      std::string& error) {
  const char* text = element.Attribute(name);
  // On failure the parser's message lands in error, and the next line wraps it with the
  // attribute's name.
  if (!text || platform::sys::ParseWholeInt(text, value, &error, low, high)) return true;
  error = std::string("bad \"") + name + "\": " + error;
  return false;
}

}  // namespace

std::vector<std::string> FrameFileNames(const std::string& text, int frames, const char* filetype) {
  // One frame takes the text as the full file name and ignores filetype; "fire" with 3 frames and
  // no filetype gives fire1.dds, fire2.dds and fire3.dds.
  if (frames == 1) return {text};
  std::vector<std::string> files;
  const std::string extension = filetype ? std::string(".") + filetype : std::string(".dds");
  for (int i = 1; i <= frames; ++i) files.push_back(text + std::to_string(i) + extension);
  return files;
}

bool ReadTextureEntry(const TiXmlElement& element, TextureListEntry& entry, std::string& error) {
  std::string text;
  if (!ReadHandleAndText(element, entry.handle, text, error)) return false;
  int frames = 1;
  if (!ReadIntAttribute(element, "frames", 1, kMaxTextureFrames, frames, error)) return false;
  // A speed that is no number or negative shows a new frame every update.
  const char* speed = element.Attribute("speed");
  entry.frameTime = 0.0f;
  // Unlike a bad frame count, a bad speed does not reject the entry.
  if (speed) platform::sys::ParseWholeFloat(speed, entry.frameTime, nullptr, 0.0f);
  const char* loop = element.Attribute("loop");
  entry.loop = loop && std::string(loop) == "true";
  entry.frameFiles = FrameFileNames(text, frames, element.Attribute("filetype"));
  return true;
}

bool ReadFontEntry(const TiXmlElement& element, FontListEntry& entry, std::string& error) {
  if (!ReadHandleAndText(element, entry.handle, entry.face, error)) return false;
  // Checked here because ReadIntAttribute accepts a missing attribute and would leave size as it
  // was.
  if (!element.Attribute("size")) {
    error = "no \"size\"";
    return false;
  }
  return ReadIntAttribute(element, "size", kMinFontSize, kMaxFontSize, entry.size, error);
}

bool ReadFileEntry(const TiXmlElement& element, FileListEntry& entry, std::string& error) {
  return ReadHandleAndText(element, entry.handle, entry.file, error);
}

bool ForEachListElement(const std::string& listFile, const char* elementName,
                        const std::function<void(const TiXmlElement&)>& visit) {
  TiXmlElement* root = nullptr;
  // A list without matching elements still counts as read: the result is true with no visits.
  if (GetXmlRoot(listFile, &root) != XML_OK || !root) return false;
  for (const TiXmlElement* element = root->FirstChildElement(elementName); element;
       element = element->NextSiblingElement(elementName)) {
    visit(*element);
  }
  return true;
}

void ReportSkippedEntry(AssetListReport& report, const std::string& file, const std::string& handle,
                        const std::string& reason) {
  // The same text goes to the report and the console; adding it to skipped makes Complete() false.
  std::string entry = file + " as '" + handle + "'";
  report.skipped.push_back(entry);
  ConsolePrint("Failed to load " + entry + "." + (reason.empty() ? "" : " (" + reason + ")"));
}
