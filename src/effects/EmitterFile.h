#pragma once

#include "effects/EmitterParams.h"

#include <cstdint>
#include <string>

// Emitter files: an XML root (written as "emitter") with one child element
// per field of CParticleEmitterArgList, each holding its value as text, and
// the nav nodes as "navNodes" with "node" children (attributes x, y, z).

// The id of the record loadEmitterXml gives for a file it could not read.
constexpr uint32_t kUnreadEmitterId = 0xFFFFFFFFu;

// The record of a file that could not be read: id kUnreadEmitterId, life
// 1.0, kind 0, count 100, rate 100, the parameter block's defaults, mesh
// "particle" and no name.
CParticleEmitterArgList DefaultEmitterRecord();
inline bool IsUnreadEmitter(const CParticleEmitterArgList& record) { return record.id == kUnreadEmitterId; }

// Reads an emitter file through the XML document cache. Every element is
// read from the root's first child of its name; one that is missing or has
// no text keeps the start value. All four colour values 0 give alpha 1 (the
// emitter then colours its particles itself). The name is "default", the
// mesh "particle"; owner, id, vizier, notDrawn and startAge are 0.
CParticleEmitterArgList loadEmitterXml(const std::string& fileName);

// The text of an emitter file for the record (lines end in CR LF; floats as
// printf's %g).
std::string EmitterXmlText(const CParticleEmitterArgList& record);

enum class EmitterSaveResult { Saved, BadName, WriteFailed };

// Writes the record to the asset name (which must stay inside the asset
// root) through the confined writer: the old file stays whole until the new
// one replaces it. A refused name or a failed write leaves the old file,
// prints "Could not save the emitter file <name>: <reason>" and says so.
// The cache then reads the file anew.
EmitterSaveResult saveEmitterXml(const CParticleEmitterArgList& record, const std::string& fileName);
// The same for a file name inside one folder: a name with a separator, or
// "." or "..", is refused.
EmitterSaveResult SaveEmitterFileIn(const CParticleEmitterArgList& record, const std::string& folder,
                                    const std::string& name);
