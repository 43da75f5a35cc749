#pragma once

#include "FieldGenerator/WorldPart.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <string>

class CGraphics;
class StdMeshStorage;
namespace platform::gfx {
class Device;
}

// Drawing a world part: its mesh in a one-subset storage of the graphics
// manager's mesh registry and a graphics component in draw list 3 that
// draws it. Nothing is drawn without a graphics manager.

// The bounding sphere a part's storage gets, in the part's own coordinates.
struct PartBounds {
  platform::math::Vec3 centre{0.0f};
  float radius = 0.0f;
};

// The first of "<preferred>", "<prefix><counter>", "<prefix><counter + 1>",
// ... that no mesh in the registry has; the counter moves past every
// number it tries. An empty preferred name starts at the counter.
std::string FreeMeshName(const char* prefix, uint32_t& counter, const std::string& preferred = {});

// Makes the part's mesh from its vertices and indices and registers its
// storage (white material, one texture holder bound to the texture name)
// under the mesh name. A part that had a mesh drops its old name first.
// When the part has no graphics component yet, one is made for the mesh,
// hidden when asked. False (nothing registered) without a graphics manager,
// for a part without triangles, or when the device refuses the mesh.
bool MakePartMesh(WorldPart& part, platform::gfx::Device& device, const std::string& meshName,
                  const std::string& texture, const PartBounds& bounds, bool hidden);
// Unregisters the mesh name and destroys the graphics component.
void DropPartMesh(WorldPart& part);
// The part's graphics component while it lives, else null.
CGraphics* PartGraphics(const WorldPart& part);
// The part's storage in the mesh registry, else null.
StdMeshStorage* PartStorage(const WorldPart& part);
// Shows or hides the part's graphics component; moves it.
void SetPartVisible(const WorldPart& part, bool visible);
void SetPartPosition(const WorldPart& part, const platform::math::Vec3& position);
// The part's vertices and indices are copied into its mesh again; a part
// whose counts changed gets a new mesh in its storage.
void UploadPart(const WorldPart& part);
// Every subset of the storage gets a new white texture holder bound to the
// texture name (one that names no texture: a holder without texture).
void RetextureStorage(StdMeshStorage& storage, const std::string& texture);
// The same for the part's storage.
void SetPartTexture(const WorldPart& part, const std::string& texture);
