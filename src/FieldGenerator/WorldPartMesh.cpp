/*
 * Gives a world part something to draw: a mesh copied from its vertices and indices and registered
 * by name, and a component that refers to that name. MakePartMesh sets both up, UploadPart and the
 * setters change them in place, and DropPartMesh or the destructor takes them down. The part
 * itself keeps only a mesh name and a component handle, so PartStorage and PartGraphics look the
 * objects up on each call and give null when there is nothing to find. The setters then do
 * nothing, so they may run before MakePartMesh or after DropPartMesh.
 */
#include "FieldGenerator/WorldPartMesh.h"

#include "Factory/ComponentManager.h"
#include "graphics/CGraphics.h"
#include "graphics/DrawLists.h"
#include "graphics/GraphicsManager.h"
#include "graphics/MeshStorage.h"
#include "platform/gfx/Mesh.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

ResourceManager<StdMeshStorage>* MeshRegistry() {
  GraphicsManager* graphics = GraphicsManager::GetInstance();
  return graphics ? &graphics->Resources().meshes : nullptr;
}

std::unique_ptr<platform::gfx::Mesh> MakeMesh(platform::gfx::Device& device, const WorldPart& part) {
  auto mesh = platform::gfx::Mesh::Create(device, platform::gfx::WorldVertexLayout(), part.TriangleCount(),
                                          static_cast<uint32_t>(part.vertices.size()));
  if (!mesh) return nullptr;
  auto vertices = mesh->LockVerticesAs<platform::gfx::WorldVertex>();
  auto indices = mesh->LockIndices16();
  // A mesh whose locked ranges do not fit is given up before anything is copied. A part of 2
  // triangles needs room for at least 6 indices, while the vertex count must match exactly.
  if (vertices.size() != part.vertices.size() || indices.size() < part.TriangleCount() * 3u) return nullptr;
  std::memcpy(vertices.data(), part.vertices.data(), vertices.size_bytes());
  std::memcpy(indices.data(), part.indices.data(), indices.size_bytes());
  return mesh;
}

// White, no specular or emissive light.
platform::gfx::Material WhiteMaterial() {
  platform::gfx::Material material;
  material.diffuse = platform::math::Vec4(1.0f);
  material.ambient = platform::math::Vec4(1.0f);
  material.specular = platform::math::Vec4(0.0f);
  material.emissive = platform::math::Vec4(0.0f);
  material.power = 0.0f;
  return material;
}

TexHolder BoundHolder(GraphicsManager& graphics, const std::string& texture) {
  TexHolder holder;
  graphics.GetTexture(holder, texture, false);
  return holder;
}

void MakeGraphics(WorldPart& part, GraphicsManager& graphics, bool hidden) {
  CGraphicsArgList record(nullptr, 0, part.meshName, GRAPHICS_STATIC_MESH, DRAW_LIST_TERRAIN, 1, "default");
  Component* made = graphics.CreateComponent(&record);
  auto* component = dynamic_cast<CGraphics*>(made);
  if (!component) return;
  if (hidden) component->Hide();
  // The part keeps a handle instead of the pointer, so PartGraphics looks the component up again
  // on each use.
  part.graphics = component->GetHandle();
}

}  // namespace

WorldPart::~WorldPart() { DropPartMesh(*this); }

// The name is only looked up, not reserved: until a mesh is registered under it, a second call
// with the same preferred name gives the same answer. Without a registry the first name tried
// counts as free.
std::string FreeMeshName(const char* prefix, uint32_t& counter, const std::string& preferred) {
  const ResourceManager<StdMeshStorage>* meshes = MeshRegistry();
  if (!preferred.empty() && !(meshes && meshes->Contains(preferred))) return preferred;
  for (;;) {
    // With prefix "part" and counter 4, a registry that holds part4 but not part5 gives part5 and
    // leaves the counter at 6.
    std::string name = prefix + std::to_string(counter++);
    if (!(meshes && meshes->Contains(name))) return name;
  }
}

bool MakePartMesh(WorldPart& part, platform::gfx::Device& device, const std::string& meshName,
                  const std::string& texture, const PartBounds& bounds, bool hidden) {
  GraphicsManager* graphics = GraphicsManager::GetInstance();
  if (!graphics) return false;
  // The part's name is emptied as the old one is handed over, so a failure further down leaves a
  // part without a mesh name, not one with a stale name.
  if (!part.meshName.empty()) graphics->Resources().meshes.Unregister(std::exchange(part.meshName, {}));
  auto mesh = MakeMesh(device, part);
  if (!mesh) return false;
  auto storage = std::make_unique<StdMeshStorage>();
  storage->mesh = std::move(mesh);
  storage->subsetCount = 1;
  storage->materials.push_back(WhiteMaterial());
  storage->subsetTextures.push_back(BoundHolder(*graphics, texture));
  storage->boundingCentre = bounds.centre;
  storage->boundingRadius = bounds.radius;
  if (graphics->Resources().meshes.RegisterObject(std::move(storage), meshName) != 0) return false;
  // Set only once registration has succeeded; otherwise DropPartMesh could unregister a name that
  // belongs to another mesh.
  part.meshName = meshName;
  // An existing component is pointed at the new name and keeps its visibility; the hidden flag
  // counts only for a newly made one.
  if (CGraphics* component = PartGraphics(part)) {
    if (MeshHolder* holder = component->GetHolder()) holder->name = meshName;
  } else {
    MakeGraphics(part, *graphics, hidden);
  }
  return true;
}

void DropPartMesh(WorldPart& part) {
  GraphicsManager* graphics = GraphicsManager::GetInstance();
  // The component goes first, so it does not outlive the registered mesh it draws.
  if (CGraphics* component = PartGraphics(part); component && graphics) graphics->DestroyComponent(component);
  part.graphics = {};
  if (!part.meshName.empty() && graphics) graphics->Resources().meshes.Unregister(part.meshName);
  part.meshName.clear();
}

CGraphics* PartGraphics(const WorldPart& part) {
  ComponentManager* components = ComponentManager::GetInstance();
  // Generation 0 marks a handle that was never given a component, so no lookup is made for it.
  if (!components || part.graphics.generation == 0) return nullptr;
  return dynamic_cast<CGraphics*>(components->Find(part.graphics));
}

StdMeshStorage* PartStorage(const WorldPart& part) {
  ResourceManager<StdMeshStorage>* meshes = MeshRegistry();
  return meshes && !part.meshName.empty() ? meshes->Get(part.meshName) : nullptr;
}

void SetPartVisible(const WorldPart& part, bool visible) {
  CGraphics* graphics = PartGraphics(part);
  if (!graphics) return;
  if (visible) {
    graphics->Show();
  } else {
    graphics->Hide();
  }
}

void SetPartPosition(const WorldPart& part, const platform::math::Vec3& position) {
  if (CGraphics* graphics = PartGraphics(part)) graphics->SetPosition(position);
}

void UploadPart(const WorldPart& part) {
  StdMeshStorage* storage = PartStorage(part);
  if (!storage || !storage->mesh) return;
  auto vertices = storage->mesh->LockVerticesAs<platform::gfx::WorldVertex>();
  auto indices = storage->mesh->LockIndices16();
  if (vertices.size() != part.vertices.size() || indices.size() != part.indices.size()) {
    // The part gained vertices (split at creases): a new mesh takes the old one's place.
    if (auto mesh = MakeMesh(GraphicsManager::GetInstance()->GetDevice(), part)) storage->mesh = std::move(mesh);
    // MakeMesh has already copied the part's data into the new mesh. If it failed, the storage
    // keeps the old mesh and its old contents.
    return;
  }
  std::memcpy(vertices.data(), part.vertices.data(), vertices.size_bytes());
  std::memcpy(indices.data(), part.indices.data(), indices.size_bytes());
}

void RetextureStorage(StdMeshStorage& storage, const std::string& texture) {
  GraphicsManager* graphics = GraphicsManager::GetInstance();
  if (!graphics) return;
  // Each subset gets a copy of the same holder, and a storage with no holders yet still ends up
  // with one.
  storage.subsetTextures.assign(std::max<size_t>(storage.subsetTextures.size(), 1), BoundHolder(*graphics, texture));
}

void SetPartTexture(const WorldPart& part, const std::string& texture) {
  if (StdMeshStorage* storage = PartStorage(part)) RetextureStorage(*storage, texture);
}
