#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TiXmlElement;

// Reading the XML asset lists ("Assets\Textures.xml", "Assets\Fonts.xml",
// "Assets\Meshes.xml", "Assets\EmitterPresets.xml", "Assets\Palettes.xml").
// Each list's root element holds one child per entry; the child's text is
// the file (for fonts the face name) and its "handle" attribute the registry
// handle. Elements of other names are skipped.
//
// This file only reads entries; GraphicsResources makes the objects.

constexpr const char* kTextureList = "Assets\\Textures.xml";
constexpr const char* kFontList = "Assets\\Fonts.xml";
constexpr const char* kMeshList = "Assets\\Meshes.xml";
constexpr const char* kEmitterPresetList = "Assets\\EmitterPresets.xml";
constexpr const char* kPaletteList = "Assets\\Palettes.xml";

// Frames a "tex" entry may have (each frame is a texture of its own).
constexpr int kMaxTextureFrames = 256;
// Font heights a "font" entry may ask for, in pixels.
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 512;

struct TextureListEntry {
  std::string handle;
  std::vector<std::string> frameFiles;  // one file per frame, in frame order
  float frameTime = 0.0f;               // seconds per frame ("speed")
  bool loop = false;                    // only for "loop" exactly "true"
};

struct FontListEntry {
  std::string handle;
  std::string face;
  int size = 0;
};

// Meshes and emitter presets: a file under a handle.
struct FileListEntry {
  std::string handle;
  std::string file;
};

// The files of a frame set: with one frame the text itself; otherwise
// text + i + "." + filetype for i = 1..frames (".dds" without a filetype).
std::vector<std::string> FrameFileNames(const std::string& text, int frames, const char* filetype);

// Each reader fills its entry from one element; false with a reason in
// error when the entry can't be used (no handle, no text, a bad number).
bool ReadTextureEntry(const TiXmlElement& element, TextureListEntry& entry, std::string& error);
bool ReadFontEntry(const TiXmlElement& element, FontListEntry& entry, std::string& error);
bool ReadFileEntry(const TiXmlElement& element, FileListEntry& entry, std::string& error);

// What loading one list did. listRead is false when the file or its root
// element could not be had; every entry that was skipped (bad, or its
// object could not be made) is named in skipped as "file as 'handle'".
struct AssetListReport {
  bool listRead = false;
  uint32_t loaded = 0;
  std::vector<std::string> skipped;
  bool Complete() const { return listRead && skipped.empty(); }
};

// Calls visit for each child element called elementName of the list's root,
// in document order. False when the list can't be read.
bool ForEachListElement(const std::string& listFile, const char* elementName,
                        const std::function<void(const TiXmlElement&)>& visit);

// Records a skipped entry in the report and on the console:
// "Failed to load <file> as '<handle>'." plus the reason when there is one.
void ReportSkippedEntry(AssetListReport& report, const std::string& file, const std::string& handle,
                        const std::string& reason);
