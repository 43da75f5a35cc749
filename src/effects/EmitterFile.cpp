/*
 * Turns emitter records into XML text and back, with one element for a field. An element name must
 * be the same in the reading and the writing code, or its value is lost on a round trip. Loading
 * starts from a record of start values and overwrites what the file gives. Saving builds the whole
 * text in memory, hands it to a confined writer and passes the result to one shared handler, which
 * also keeps the XML cache in step with the disk.
 */
#include "effects/EmitterFile.h"

#include "core/DebugConsole.h"
#include "core/StringConversions.h"
#include "core/XmlCache.h"
#include "platform/sys/AtomicWriter.h"

#include <tinyxml.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kDefaultMesh = "particle";
constexpr const char* kFileRecordName = "default";

// The text of the root's first child element of that name; null when it is
// missing or empty.
const char* ElementText(const TiXmlElement& root, const char* name) {
  const TiXmlElement* element = root.FirstChildElement(name);
  return element ? element->GetText() : nullptr;
}

// Parses and assigns only when there is text, so the value already in the field serves as the
// default. The cast lets one template fill fields whose type differs from the parser's result,
// such as the unsigned behavior from StringToInt.
template <typename T, typename Parse>
void Read(const TiXmlElement& root, const char* name, T& field, Parse parse) {
  if (const char* text = ElementText(root, name)) field = static_cast<T>(parse(text));
}

void ReadFloat(const TiXmlElement& root, const char* name, float& field) { Read(root, name, field, StringToFloat); }

void ReadFlag(const TiXmlElement& root, const char* name, uint8_t& field) {
  Read(root, name, field, [](const std::string& text) { return StringToBool(text) ? 1 : 0; });
}

void ReadNavNodes(const TiXmlElement& root, std::vector<platform::math::Vec3>& nodes) {
  const TiXmlElement* list = root.FirstChildElement("navNodes");
  if (!list) return;
  for (const TiXmlElement* node = list->FirstChildElement("node"); node; node = node->NextSiblingElement("node")) {
    // The point starts at zero because a query for a missing attribute leaves its target alone: a
    // node with just x="2" becomes (2, 0, 0).
    platform::math::Vec3 point(0.0f);
    node->QueryFloatAttribute("x", &point.x);
    node->QueryFloatAttribute("y", &point.y);
    node->QueryFloatAttribute("z", &point.z);
    nodes.push_back(point);
  }
}

void ReadParams(const TiXmlElement& root, EmitterParams& params) {
  ReadFlag(root, "hemisphere", params.hemisphere);
  ReadFlag(root, "noise", params.noise);
  ReadFlag(root, "electricity", params.electricity);
  ReadFloat(root, "spawnRegionW", params.spawnRegionW);
  ReadFloat(root, "spawnRegionH", params.spawnRegionH);
  ReadFloat(root, "directionX", params.direction.x);
  ReadFloat(root, "directionY", params.direction.y);
  ReadFloat(root, "directionZ", params.direction.z);
  ReadFloat(root, "minSpeed", params.minSpeed);
  ReadFloat(root, "maxSpeed", params.maxSpeed);
  ReadFloat(root, "particleLife", params.particleLife);
  ReadFloat(root, "thickness", params.thickness);
  ReadFloat(root, "colorR", params.color.r);
  ReadFloat(root, "colorG", params.color.g);
  ReadFloat(root, "colorB", params.color.b);
  ReadFloat(root, "colorA", params.color.a);
  // This must follow all four colour reads, as it tests the finished colour. A colour of (0, 0, 0,
  // 0.5) is left as it is, since its alpha is not 0.
  if (params.color == platform::math::Vec4(0.0f)) params.color.a = 1.0f;
  ReadNavNodes(root, params.navNodes);
}

std::string FormatFloat(float value) {
  char text[32];
  // %g keeps six significant digits, so 0.1234567 is saved as 0.123457 and 1234567 as 1.23457e+06;
  // a saved and reloaded value can differ slightly. Even with sign and exponent the text fits the
  // 32 bytes.
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// The value goes in without XML escaping, which is enough for the formatted numbers passed here.
// Free text such as a name would need its special characters escaped first.
std::string Line(const char* name, const std::string& value) {
  return std::string(" <") + name + ">" + value + "</" + name + ">" + kLineEnd;
}

std::string FloatLine(const char* name, float value) { return Line(name, FormatFloat(value)); }
std::string SignedLine(const char* name, int32_t value) { return Line(name, IntToString(value)); }

std::string NavNodeLines(const std::vector<platform::math::Vec3>& nodes) {
  // Without nodes the whole element is left out, and ReadNavNodes then returns early and adds
  // nothing.
  if (nodes.empty()) return {};
  std::string text = std::string(" <navNodes>") + kLineEnd;
  for (const platform::math::Vec3& node : nodes) {
    text += "  <node x=\"" + FormatFloat(node.x) + "\" y=\"" + FormatFloat(node.y) + "\" z=\"" +
            FormatFloat(node.z) + "\"/>" + kLineEnd;
  }
  return text + " </navNodes>" + kLineEnd;
}

const char* SaveFailure(platform::sys::WriteResult result) {
  return result == platform::sys::WriteResult::BadName ? "the name leaves the asset folder" : "the file could not be written";
}

}  // namespace

CParticleEmitterArgList DefaultEmitterRecord() {
  const float life[2] = {1.0f, 0.0f};
  return CParticleEmitterArgList(nullptr, kUnreadEmitterId, life, PB_BURST, 100, 100.0f, nullptr, 0, 0, kDefaultMesh,
                                 "");
}

// Both the unread and the read case give a usable record; the id tells them apart. A file that was
// read has id 0, even if it held none of the known elements and everything kept its start value.
CParticleEmitterArgList loadEmitterXml(const std::string& fileName) {
  TiXmlElement* root = nullptr;
  if (GetXmlRoot(fileName, &root) != XML_OK || !root) return DefaultEmitterRecord();
  const float life[2] = {1.0f, 0.0f};
  CParticleEmitterArgList record(nullptr, 0, life, PB_BURST, 100, 100.0f, nullptr, 0, 0, kDefaultMesh,
                                 kFileRecordName);
  Read(*root, "count", record.count, StringToUInt);
  ReadFloat(*root, "spawnRate", record.spawnRate);
  Read(*root, "behavior", record.behavior, StringToInt);
  ReadFloat(*root, "emitterLife", record.emitterLife);
  ReadParams(*root, record.params);
  return record;
}

// Covers the fields that loadEmitterXml reads back. The id, startAge, vizier, notDrawn, the name
// and the mesh name are not written, so a record that had its own values there comes back with the
// loader's fixed ones.
std::string EmitterXmlText(const CParticleEmitterArgList& record) {
  const EmitterParams& params = record.params;
  std::string text = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + kLineEnd;
  text += std::string("<emitter xmlns=\"Qorvane\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xsi:schemaLocation=\"Qorvane ../Schemas/emitter.xsd\">") + kLineEnd;
  text += Line("count", UIntToString(record.count));
  text += FloatLine("spawnRate", record.spawnRate);
  // Written as signed to match StringToInt on reading: a behavior of 0xFFFFFFFF is stored as -1,
  // and the cast back to unsigned gives the same number again.
  text += SignedLine("behavior", static_cast<int32_t>(record.behavior));
  text += FloatLine("emitterLife", record.emitterLife);
  text += kLineEnd;
  text += SignedLine("hemisphere", params.hemisphere ? 1 : 0);
  text += SignedLine("noise", params.noise ? 1 : 0);
  text += SignedLine("electricity", params.electricity ? 1 : 0);
  text += FloatLine("spawnRegionW", params.spawnRegionW);
  text += FloatLine("spawnRegionH", params.spawnRegionH);
  text += FloatLine("directionX", params.direction.x);
  text += FloatLine("directionY", params.direction.y);
  text += FloatLine("directionZ", params.direction.z);
  text += FloatLine("minSpeed", params.minSpeed);
  text += FloatLine("maxSpeed", params.maxSpeed);
  text += FloatLine("particleLife", params.particleLife);
  text += FloatLine("thickness", params.thickness);
  text += FloatLine("colorR", params.color.r);
  text += FloatLine("colorG", params.color.g);
  text += FloatLine("colorB", params.color.b);
  text += FloatLine("colorA", params.color.a);
  text += NavNodeLines(params.navNodes);
  return text + "</emitter>" + kLineEnd;
}

namespace {

EmitterSaveResult Saved(platform::sys::WriteResult result, const std::string& fileName) {
  if (result == platform::sys::WriteResult::Ok) {
    // Without this step a later load could still get the document cached before the save. After a
    // failure the cached document stays, as the file on disk has not changed.
    ForgetXmlFile(fileName);
    return EmitterSaveResult::Saved;
  }
  ConsolePrint("Could not save the emitter file " + fileName + ": " + SaveFailure(result));
  return result == platform::sys::WriteResult::BadName ? EmitterSaveResult::BadName : EmitterSaveResult::WriteFailed;
}

}  // namespace

EmitterSaveResult saveEmitterXml(const CParticleEmitterArgList& record, const std::string& fileName) {
  return Saved(platform::sys::WriteAssetFile(fileName, EmitterXmlText(record)), fileName);
}

EmitterSaveResult SaveEmitterFileIn(const CParticleEmitterArgList& record, const std::string& folder,
                                    const std::string& name) {
  // The writer gets folder and name apart so that it can check the name by itself. The joined path
  // is used for the cache entry and the console message, so it has to be spelled as the loading
  // code spells it.
  return Saved(platform::sys::WriteFileConfined(folder, name, EmitterXmlText(record)), folder + "\\" + name);
}
