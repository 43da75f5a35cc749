#pragma once

#include "graphics/MeshStorage.h"

#include <memory>
#include <string>

class GraphicsManager;

// What the decoration builders share: the batches their copies are drawn
// through, and the one way a built storage enters the graphics manager's
// decoration registry.
inline constexpr const char* kParticleBatch = "particle";
inline constexpr const char* kSphereBatch = "sphere";
inline constexpr const char* kFountainStorage = "fountain";

// Registers the storage under the name. False when the name is taken: the
// storage is then freed here, and the one registered stays.
bool RegisterDecoration(GraphicsManager& manager, std::unique_ptr<ConglomerateStorage> storage,
                        const std::string& name);

// The decoration registered under the name, or null.
ConglomerateStorage* FindDecoration(const std::string& name);

// The "fountain" storage: 40 pillars on a ring of radius 15 and one in the
// middle, each the particle box stretched to 2 x 4 x 2. Its bounding sphere
// is centred on the ring's centre and reaches the farthest pillar corner.
// False when it can't be registered (a "fountain" exists).
bool BuildFountain(GraphicsManager& manager);
